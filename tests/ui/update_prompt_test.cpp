// The update check of start-up against the demo marketplace's update service: the prompt shows
// only for another version, "稍后更新" lets start-up go on, a forced update ends the program when
// closed, "立即更新" hands over (browser or updater) and ends the program, a hand-off that nothing
// takes over keeps the program running and says why, and a missing, failing, garbled or stalled
// service never holds start-up beyond the time-out.
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <optional>

#include "app/AppState.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "app/Startup.h"
#include "app/UpdateCheck.h"
#include "demo_market/DemoMarket.h"
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::TempDir;

namespace {

// One start-up with the update check, its hand-off effects recorded instead of performed.
struct Run {
  // `serviceUrl`: replaces the demo's update address when given.
  Run(demo::DemoMarket& market, const std::string& programDir,
      std::optional<std::string> serviceUrl = std::nullopt) {
    state.ProgramDirectory = programDir;
    state.endpoints = demo::DemoEndpoints(market);
    if (serviceUrl) state.endpoints.UpdateServiceUrl = *serviceUrl;
    UpdateActions actions;
    actions.openUrl = [this](const QUrl& url) {
      if (!browserWorks) return false;
      opened << url.toString();
      return true;
    };
    actions.startProgram = [this](const QString& program) {
      if (!updaterStarts) return false;
      started << program;
      return true;
    };
    actions.quit = [this] { ++quits; };
    check = std::make_unique<UpdateCheck>(state, actions);
    startup = std::make_unique<Startup>(state, StartupTimings{1, 1, 10, 1});
    startup->SetUpdateCheck([this](std::stop_token stop) { check->Run(stop); });
    startup->SetLoadConfiguration([this] { state.load.ConfigLoadFinished = true; });
    finished = std::make_unique<QSignalSpy>(startup.get(), &Startup::finished);
    shown = std::make_unique<QSignalSpy>(check.get(), &UpdateCheck::windowShown);
    startup->Begin();
  }
  ~Run() {
    startup.reset();  // joins the worker before the check goes
    check.reset();
  }
  template <class W>
  W* Find(const char* name) const {
    return check->Window() ? check->Window()->findChild<W*>(QString::fromUtf8(name)) : nullptr;
  }

  AppState state;
  // What the machine offers: a browser that takes addresses, an updater that starts.
  bool browserWorks = true, updaterStarts = true;
  QStringList opened, started;
  int quits = 0;
  std::unique_ptr<UpdateCheck> check;
  std::unique_ptr<Startup> startup;
  std::unique_ptr<QSignalSpy> finished, shown;
};

}  // namespace

class UpdatePromptTest : public QObject {
  Q_OBJECT
  demo::DemoMarket market_;
  std::unique_ptr<TempDir> program_;

  void Announce(const std::string& version, bool forced, const std::string& url = {}) {
    demo::UpdateInfo info;
    info.version = version;
    info.forced = forced;
    info.url = url;
    info.notes = "修正登录问题\r\n加快标题导入";
    market_.SetUpdateInfo(info);
  }

 private slots:
  void initTestCase() {
    QVERIFY(market_.Start());
    program_ = std::make_unique<TempDir>();
    program_->Write("Config.ini", "[Config]\r\nVer=1.0.0\r\n");
  }
  void init() {
    market_.SetFault(demo::kUpdateInfoPath, {demo::Fault::None, 0});
    Announce("1.0.0", false);
  }

  void sameVersionShowsNoWindow() {
    Run run(market_, program_->Path());
    QVERIFY(run.finished->wait(10000));
    QCOMPARE(run.shown->count(), 0);
    QCOMPARE(run.quits, 0);
  }

  void laterLetsStartupGoOn() {
    Announce("1.1.0", false);
    Run run(market_, program_->Path());
    QVERIFY(run.shown->wait(10000));
    UpdateWindow* w = run.check->Window();
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QStringLiteral("更新提示"));
    QCOMPARE(w->size(), QSize(522, 296));
    QCOMPARE(w->windowModality(), Qt::ApplicationModal);
    QCOMPARE(run.Find<QLineEdit>("编辑框当前版本")->text(), QStringLiteral("1.0.0"));
    QCOMPARE(run.Find<QLineEdit>("编辑框最新版本")->text(), QStringLiteral("1.1.0"));
    auto* notes = run.Find<QPlainTextEdit>("编辑框更新内容");
    QCOMPARE(notes->toPlainText(), QStringLiteral("修正登录问题\n加快标题导入"));
    QCOMPARE(notes->document()->blockCount(), 2);
    QCOMPARE(run.Find<QPushButton>("按钮立即更新")->geometry(), QRect(333, 17, 80, 24));
    QCOMPARE(run.Find<QPushButton>("按钮稍后更新")->text(), QStringLiteral("稍后更新"));
    QCOMPARE(run.Find<QWidget>("分组框1")->geometry(), QRect(3, 73, 510, 192));
    QCOMPARE(run.Find<QWidget>("编辑框更新内容")->geometry(), QRect(5, 15, 501, 169));

    // Start-up waits for the window: checks that it does not go on meanwhile.
    QTest::qWait(300);
    QCOMPARE(run.finished->count(), 0);
    QVERIFY(run.startup->Splash());

    run.Find<QPushButton>("按钮稍后更新")->click();
    QVERIFY(run.finished->wait(10000));
    QVERIFY(run.startup->Window()->isVisible());
    QCOMPARE(run.quits, 0);
    QVERIFY(run.opened.isEmpty() && run.started.isEmpty());
  }

  void forcedUpdateEndsTheProgramWhenClosed() {
    Announce("2.0.0", true);
    Run run(market_, program_->Path());
    QVERIFY(run.shown->wait(10000));
    auto* later = run.Find<QPushButton>("按钮稍后更新");
    QCOMPARE(later->text(), QStringLiteral("请立即更新"));
    QVERIFY(!later->isEnabled());
    QTest::mouseClick(later, Qt::LeftButton);
    QVERIFY(run.check->Window()->isVisible());
    run.check->Window()->close();  // the close box
    QTRY_COMPARE(run.quits, 1);
    QTest::qWait(300);  // checks that the main window never shows behind the exit meanwhile
    QCOMPARE(run.finished->count(), 0);
    QVERIFY(run.opened.isEmpty());
  }

  void updateNowOpensTheDownloadPageOrStartsTheUpdater() {
    Announce("1.2.0", false);
    {
      Run run(market_, program_->Path());
      QVERIFY(run.shown->wait(10000));
      run.Find<QPushButton>("按钮立即更新")->click();
      QCOMPARE(run.opened,
               QStringList{QString::fromStdString(market_.BaseUrl()) + "/orvanta/download.htm"});
      QCOMPARE(run.quits, 1);
      QTest::qWait(300);  // checks that start-up does not go on behind the exit meanwhile
      QCOMPARE(run.finished->count(), 0);
    }
    // With the updater beside the program, it does the update.
    TempDir withUpdater;
    withUpdater.Write("Config.ini", "[Config]\r\nVer=1.0.0\r\n");
    const QString updater =
        QString::fromStdString(withUpdater.Write(kUpdaterProgram, "#!/bin/sh\nexit 0\n"));
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Run run(market_, withUpdater.Path());
    QVERIFY(run.shown->wait(10000));
    run.Find<QPushButton>("按钮立即更新")->click();
    QCOMPARE(run.started, QStringList{updater});
    QVERIFY(run.opened.isEmpty());
    QCOMPARE(run.quits, 1);
  }

  // When nothing takes the update over, the program goes on running and the seller is told why;
  // "稍后更新" still leads into the program.
  void aHandOffThatFailsKeepsTheProgramRunning_data() {
    QTest::addColumn<bool>("withUpdater");
    QTest::addColumn<bool>("updaterStarts");
    QTest::addColumn<bool>("browserWorks");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("said");  // empty: the hand-off succeeds
    QTest::newRow("no updater, no browser")
        << false << false << false << "" << "没有找到更新程序“软件更新”。\n无法打开下载页面";
    QTest::newRow("updater fails, no browser")
        << true << false << false << "" << "无法启动更新程序“软件更新”。\n无法打开下载页面";
    QTest::newRow("updater fails, the browser takes over") << true << false << true << "" << "";
    QTest::newRow("no updater, javascript address")
        << false << false << true << "javascript:alert(1)" << "更新地址无效";
    QTest::newRow("no updater, file address")
        << false << false << true << "file:///etc/passwd" << "更新地址无效";
  }
  void aHandOffThatFailsKeepsTheProgramRunning() {
    QFETCH(bool, withUpdater);
    QFETCH(bool, updaterStarts);
    QFETCH(bool, browserWorks);
    QFETCH(QString, url);
    QFETCH(QString, said);
    Announce("1.3.0", false, url.toStdString());
    TempDir folder;
    folder.Write("Config.ini", "[Config]\r\nVer=1.0.0\r\n");
    if (withUpdater) {
      const QString updater =
          QString::fromStdString(folder.Write(kUpdaterProgram, "#!/bin/sh\nexit 0\n"));
      QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ui::testing::SuppressMessages(true);
    (void)ui::testing::TakeShownTexts();
    Run run(market_, folder.Path());
    run.updaterStarts = updaterStarts;
    run.browserWorks = browserWorks;
    QVERIFY(run.shown->wait(10000));
    run.Find<QPushButton>("按钮立即更新")->click();
    const QStringList shown = ui::testing::TakeShownTexts();
    if (said.isEmpty()) {
      QVERIFY(shown.isEmpty());
      QCOMPARE(run.opened.size(), 1);
      QCOMPARE(run.quits, 1);
      return;
    }
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(said), qPrintable(shown[0]));
    QVERIFY(run.opened.isEmpty() && run.started.isEmpty());
    QCOMPARE(run.quits, 0);
    QVERIFY(run.check->Window()->isVisible());
    // A download page the browser could not open is on the clipboard, to open by hand.
    if (url.isEmpty())
      QCOMPARE(QGuiApplication::clipboard()->text(),
               QString::fromStdString(market_.BaseUrl()) + "/orvanta/download.htm");
    run.Find<QPushButton>("按钮稍后更新")->click();
    QVERIFY(run.finished->wait(10000));
    QCOMPARE(run.quits, 0);
  }

  void anUnusableServiceNeverHoldsStartup_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("no service") << "none";
    QTest::newRow("500") << "500";
    QTest::newRow("not JSON") << "html";
    QTest::newRow("stalled") << "stall";
  }
  void anUnusableServiceNeverHoldsStartup() {
    QFETCH(QString, kind);
    Announce("9.0.0", true);
    if (kind == "500") market_.SetFault(demo::kUpdateInfoPath, {demo::Fault::Fail500, 0});
    if (kind == "stall") market_.SetFault(demo::kUpdateInfoPath, {demo::Fault::Stall, 0});
    QElapsedTimer clock;
    clock.start();
    std::optional<std::string> url;
    if (kind == "none") url = "";
    if (kind == "html") url = market_.BaseUrl() + "/member/signin.htm";
    Run run(market_, program_->Path(), url);
    QVERIFY(run.finished->wait(10000));
    QVERIFY2(clock.elapsed() < (kUpdateTimeoutSeconds + 2) * 1000, "start-up waited too long");
    QCOMPARE(run.shown->count(), 0);
    QCOMPARE(run.quits, 0);
  }
};

// The start-up builds the pages with their embedded browsers: keep their profile in test folders.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  UpdatePromptTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "update_prompt_test.moc"

// Powering off when a run completes, through the program's own start-up and windows: a run with
// " 发布完成后关机" checked ends, the current configuration is saved, and only a save that wrote
// lets the machine go down. A failed save, a power-off the system refuses and the demo each say so
// in the status bar; a save already writing when the shut-down comes is waited for, not taken for
// a failure. The real power control runs against a stand-in systemctl, so nothing here can power
// anything off.
#include <sys/stat.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "app/Startup.h"
#include "config/ui/ConfigUi.h"
#include "publish/ui/PublishRun.h"
#include "publish/ui/SystemPowerControl.h"
#include "support/FaultVfs.h"
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;

namespace {

class FakePower final : public PowerControl {
 public:
  void PowerOff(Done done) override {
    ++calls;
    done(accept);
  }
  int calls = 0;
  bool accept = true;
};

// The program started the way main starts it, over the demo database in `dir`, its first
// configuration loaded; null when the start did not finish.
std::unique_ptr<Startup> StartProgram(AppState& state, const std::string& dir,
                                      std::shared_ptr<PowerControl> power) {
  if (!orvanta::testing::BuildDemoDatabase(dir)) return nullptr;
  state.ProgramDirectory = dir;
  state.endpoints.ConnectToOverride = "127.0.0.1:1";  // nothing here may reach the network
  state.configStore = std::make_unique<ConfigStore>(dir);
  state.powerControl = std::move(power);
  auto startup = std::make_unique<Startup>(state, StartupTimings{1, 1, 10, 1});
  QSignalSpy started(startup.get(), &Startup::finished);
  startup->Begin();
  if (!started.wait(20000)) return nullptr;
  ConfigUi* config = startup->Parts().config;
  auto loaded = [config] { return config->LoadSettled(); };
  if (!QTest::qWaitFor(loaded, 20000)) return nullptr;
  return startup;
}

}  // namespace

class PublishShutdownTest : public QObject {
  Q_OBJECT

 private slots:
  void aCompletedRunPowersOffOnlyAfterASaveThatWrote_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("failWrite");  // 0: the disk takes every write
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("powerOffs");
    QTest::addColumn<QString>("status");
    const QString config = QStringLiteral("默认配置");
    QTest::newRow("saved") << config << 0 << false << true << false << 1
                           << QStringLiteral("正在关闭计算机...");
    QTest::newRow("disk full") << config << 1 << false << true << false << 0
                               << QStringLiteral("保存配置失败，已取消关机！");
    QTest::newRow("dat.db write-protected") << config << 0 << true << true << false << 0
                                            << QStringLiteral("保存配置失败，已取消关机！");
    QTest::newRow("refused by the system") << config << 0 << false << false << false << 1
                                           << QStringLiteral("关机失败：系统拒绝了关机请求");
    QTest::newRow("no configuration: nothing to save")
        << QString() << 0 << false << true << false << 1 << QStringLiteral("正在关闭计算机...");
    QTest::newRow("demo") << config << 0 << false << true << true << 0
                          << QStringLiteral(
                                 "演示模式：发布结束，此时将关闭计算机（演示中不会关机）");
  }
  void aCompletedRunPowersOffOnlyAfterASaveThatWrote() {
    QFETCH(QString, config);
    QFETCH(int, failWrite);
    QFETCH(bool, readOnly);
    QFETCH(bool, accept);
    QFETCH(bool, demo);
    QFETCH(int, powerOffs);
    QFETCH(QString, status);

    orvanta::testing::TempDir dir;
    AppState state;
    auto power = std::make_shared<FakePower>();
    power->accept = accept;
    std::unique_ptr<Startup> startup = StartProgram(state, dir.Path(), power);
    QVERIFY(startup);
    MainWindow& window = *startup->Window();
    QCOMPARE(state.publishTypes.Current(), 1);

    state.demoMode = demo;
    state.SetCurrentConfigName(config.toStdString());
    state.market.login.SetLoginConfirmed(true);
    state.sessionCookie.Set("cookie2=x");
    // One row, published before: the run skips it and completes within its first ticks.
    state.titleList.Clear();
    state.titleList.AppendTitle("已发布的标题");
    state.titleList.SetStatus(0, "发布成功");
    window.findChild<QCheckBox*>(QStringLiteral("发布完成后关机_选择框"))->setChecked(true);
    // The power-off comes after the save has reported, never while it writes.
    std::optional<int> powerOffsWhenSaved;
    connect(startup->Parts().config, &ConfigUi::saveFinished, this,
            [&](bool) { powerOffsWhenSaved = power->calls; });

    orvanta::testing::FaultVfs vfs;
    vfs.SetReadOnly(readOnly);
    vfs.FailWritesFrom(failWrite);
    window.findChild<QPushButton*>(QStringLiteral("发布信息_按钮"))->click();
    // The form's fresh submission, as the offer browser would capture it after the start.
    state.market.capturedOfferPost.Set("subject=x&");
    QTRY_COMPARE_WITH_TIMEOUT(window.StatusText(2), status, 20000);
    QTRY_VERIFY(!state.SaveInProgress.load());
    QCOMPARE(power->calls, powerOffs);
    QVERIFY(!startup->Parts().run->Scheduler().Running());
    if (!config.isEmpty()) QCOMPARE(powerOffsWhenSaved, std::optional<int>(0));
  }

  // The shut-down at a run's end while a save is still writing (here: held back by a publication
  // still in flight, as a save waits for every row's final status). The shut-down's own save
  // would be refused; it waits for the running save's end, then saves and powers off.
  void aShutDownWaitsForASaveAlreadyWritingThenSavesAndPowersOff() {
    orvanta::testing::TempDir dir;
    AppState state;
    auto power = std::make_shared<FakePower>();
    std::unique_ptr<Startup> startup = StartProgram(state, dir.Path(), power);
    QVERIFY(startup);
    MainWindow& window = *startup->Window();
    state.SetCurrentConfigName("默认配置");
    std::vector<int> powerOffsAtSaveEnds;
    connect(startup->Parts().config, &ConfigUi::saveFinished, this, [&](bool ok) {
      QVERIFY(ok);
      powerOffsAtSaveEnds.push_back(power->calls);
    });

    state.publicationsInFlight.Begin();
    window.findChild<QPushButton*>(QStringLiteral("保存配置_按钮"))->click();
    QVERIFY(state.SaveInProgress.load());
    startup->Parts().run->ShutDownMachine();
    QTest::qWait(300);  // checks that nothing powers off meanwhile
    QCOMPARE(power->calls, 0);
    QVERIFY(window.StatusText(2) != QStringLiteral("保存配置失败，已取消关机！"));

    state.publicationsInFlight.End();
    QTRY_COMPARE_WITH_TIMEOUT(power->calls, 1, 20000);
    QCOMPARE(powerOffsAtSaveEnds, (std::vector<int>{0, 0}));
    QCOMPARE(window.StatusText(2), QStringLiteral("正在关闭计算机..."));
    QTRY_VERIFY(!state.SaveInProgress.load());
  }

  // The real power control against stand-ins for systemctl found first on PATH: the answer is the
  // request's exit code, and it comes after PowerOff has returned.
  void theSystemsAnswerIsTheExitCodeOfItsRequest() {
    orvanta::testing::TempDir dir;
    struct PathOnly {
      explicit PathOnly(const std::string& only) {
        qputenv("PATH", QByteArray::fromStdString(only));
      }
      ~PathOnly() { qputenv("PATH", kept); }
      const QByteArray kept = qgetenv("PATH");
    } pathOnly(dir.Path());
    auto power = MakeSystemPowerControl();
    struct Case {
      const char* name;
      const char* script;  // nullptr: no systemctl at all
      bool accepted;
    } cases[] = {
        {"accepted", "#!/bin/sh\nsleep 0.2\necho \"$@\" > \"$0.asked\"\nexit 0\n", true},
        {"refused", "#!/bin/sh\necho \"$@\" > \"$0.asked\"\nexit 1\n", false},
        {"missing", nullptr, false},
    };
    for (const Case& c : cases) {
      const std::string program = dir.File("systemctl");
      std::remove(program.c_str());
      std::remove((program + ".asked").c_str());
      if (c.script) {
        (void)dir.Write("systemctl", c.script);
        QCOMPARE(::chmod(program.c_str(), 0755), 0);
      }
      std::optional<bool> answer;
      power->PowerOff([&answer](bool accepted) { answer = accepted; });
      if (c.accepted) QVERIFY2(!answer, c.name);  // the GUI thread did not wait for it
      QTRY_VERIFY2(answer.has_value(), c.name);
      QVERIFY2(*answer == c.accepted, c.name);
      if (c.script) {
        QCOMPARE(orvanta::testing::ReadFileBytes(program + ".asked"), std::string("poweroff\n"));
      }
    }
  }
};

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  PublishShutdownTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "publish_shutdown_test.moc"

// Closing the program while work is under way, through the real start-up and windows.
// - A close during a configuration load (the start-up load of a million titles, or a switch
//   held up by a publication in flight) waits for the whole list, then asks; the configuration
//   is stored whole, never half loaded and never with the previous configuration's rows.
// - A close while a publication is in flight returns at once: the window keeps handling events
//   and says why it waits, and the program ends when the publication has its answer.
// - 取消 to the close question (or Esc on the real box) keeps the program and a publishing run
//   going.
// - A journal entry whose write fails as the window goes is said on stderr; nothing reaches the
//   window being destroyed.
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "shell/Dialogs.h"
#include "config/ConfigSave.h"
#include "config/ui/ConfigManagerWindow.h"
#include "journal/JournalStore.h"
#include "journal/ui/JournalService.h"
#include "content/ContentState.h"
#include "platform/RawServer.h"
#include "publish/PublishWorker.h"
#include "publish/ui/PublishRun.h"
#include "support/FaultVfs.h"
#include "support/TitleDatabase.h"
#include "support/WaitUntil.h"
#include "titles/TitleList.h"
#include "ui/program_support.h"

using namespace orvanta;
using orvanta::testing::Program;
using orvanta::testing::RawServer;
using orvanta::testing::TempDir;
namespace dialogs = orvanta::ui::testing;

namespace {

const char kSuccessText[] = "恭喜您，信息发布成功";
const QString kWaitingForLoad = QStringLiteral("正在加载配置信息，加载完毕后将关闭程序...");
const QString kWaitingForPublication = QStringLiteral("正在等待发布结果，完成后将关闭程序...");

// The marketplace's offer submission on loopback, holding its answer until the test lets it go:
// the publication stays in flight as long as the test wants.
class HeldSubmission {
 public:
  HeldSubmission()
      : server_([this](RawServer& server, int fd, const std::string&) {
          while (!released_ && !server.Stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          RawServer::Send(fd, RawServer::Answer(200, "", kSuccessText));
        }) {}
  [[nodiscard]] std::string Url() const { return server_.Url("/offer/post"); }
  [[nodiscard]] size_t Received() const { return server_.Requests().size(); }
  void Release() { released_ = true; }

 private:
  std::atomic<bool> released_{false};
  RawServer server_;  // last: stopped before the flag goes away
};

// Sends the current publish type's offers to `market`, with an offer body captured.
bool AimAt(Program& p, const HeldSubmission& market) {
  AppState& state = p.state;
  const int current = state.publishTypes.Current();
  std::vector<PublishType> types = state.publishTypes.Snapshot();
  if (current < 1 || static_cast<size_t>(current) > types.size()) return false;
  types[current - 1].发布类型POST地址 = market.Url();
  types[current - 1].发布成功文本 = kSuccessText;
  state.publishTypes.ReplaceAll(types);
  state.market.capturedOfferPost.Set("subject=x&details=y&");
  return true;
}

// Starts the publication of row `row` through the publishing run's own worker, posting to
// `market`; true once the offer has reached it.
bool PublishHeld(Program& p, const HeldSubmission& market, size_t row) {
  AppState& state = p.state;
  if (!AimAt(p, market)) return false;
  const int current = state.publishTypes.Current();
  ui::PublishRun* run = p.startup->Parts().run;
  run->SetImageChooser([] { return std::vector<std::string>{"http://127.0.0.1/a.jpg"}; });
  PublishJob job;
  job.typeIndex = current;
  job.row = row;
  job.title = state.titleList.Title(row);
  job.generation = ~0ull;  // taken by no run: its answer changes no run's counters
  if (!run->StartWorker(job)) return false;
  return orvanta::testing::WaitUntil([&] { return market.Received() > 0; }, 20000) &&
         market.Received() == 1;
}

// What the process writes on stderr while it lives.
class StderrCapture {
 public:
  explicit StderrCapture(const std::string& path) : path_(path), saved_(::dup(2)) {
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~StderrCapture() { Restore(); }
  QString Take() {
    Restore();
    QFile f(QString::fromStdString(path_));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_;
};

}  // namespace

class AppCloseTest : public QObject {
  Q_OBJECT
 private slots:
  void closeDuringAMillionTitleStartupLoadSavesTheWholeList();
  void closeDuringASwitchNeverSavesThePreviousRows();
  void closeWaitsForAPublicationInFlight_data();
  void closeWaitsForAPublicationInFlight();
  void cancelKeepsTheProgramAndARunGoing();
  void aJournalWriteFailingAtExitIsToldWithoutTheWindow();
};

void AppCloseTest::closeDuringAMillionTitleStartupLoadSavesTheWholeList() {
  constexpr int kTitles = 1000000;
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDatabaseWithTitles(dir.Path(), kTitles));
  const std::string stored =
      ConfigStore(dir.Path()).EffectiveValue("默认配置", "标题列表框").Value();
  Program p(dir);
  p.startup->Begin();
  ui::MainWindow& w = p.Window();
  QSignalSpy ended(&w, &ui::MainWindow::closeAccepted);
  QTRY_VERIFY_WITH_TIMEOUT(p.state.load.TitlesLoaded >= kTitles / 10, 120000);
  dialogs::TakeShownTexts();
  dialogs::SetNextAnswer(QMessageBox::Yes);
  w.close();
  // No question while the list is still arriving: it would save the part loaded so far.
  QVERIFY(p.TitleLoading());
  QVERIFY(p.state.load.TitlesLoaded < kTitles);
  QCOMPARE(w.StatusText(2), kWaitingForLoad);
  QVERIFY(dialogs::TakeShownTexts().isEmpty());

  QVERIFY(ended.wait(180000));
  QCOMPARE(dialogs::TakeShownTexts(), QStringList{QStringLiteral("是否保存配置信息？")});
  QCOMPARE(p.state.titleList.RowCount(), size_t{kTitles});
  const std::string saved = p.state.configStore->EffectiveValue("默认配置", "标题列表框").Value();
  QVERIFY2(saved == stored, (std::to_string(saved.size()) + " bytes stored, " +
                             std::to_string(stored.size()) + " before")
                                .c_str());
}

void AppCloseTest::closeDuringASwitchNeverSavesThePreviousRows() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  std::string firstBefore, secondBefore;
  {
    ConfigStore store(dir.Path());
    TitleList titles;
    (void)titles.AppendTitle("第二配置的标题甲");
    (void)titles.AppendTitle("第二配置的标题乙");
    ContentState content;
    SaveSources sources;
    sources.titles = &titles;
    sources.content = &content;
    sources.currentConfigName = "默认配置";
    QVERIFY(SaveConfigurationValuesAs(store, "第二", sources).HasValue());
    QVERIFY(store.MarkCurrentConfig(store.ConfigIdByName("默认配置").Value()));
    firstBefore = store.EffectiveValue("默认配置", "标题列表框").Value();
    secondBefore = store.EffectiveValue("第二", "标题列表框").Value();
  }
  Program p(dir);
  QVERIFY(p.Start());
  QCOMPARE(p.state.titleList.RowCount(), size_t{5});
  HeldSubmission market;
  QVERIFY(PublishHeld(p, market, 0));

  // The switch waits for the publication before it replaces the rows: until then the list
  // holds the first configuration's rows under the second one's name.
  ui::ConfigManagerWindow manager(*p.Config(), ui::ConfigManagerMode::k导入配置, &p.Window());
  QTRY_VERIFY(manager.ListReady());
  auto* list = manager.findChild<QTreeWidget*>(QStringLiteral("配置_超级列表框"));
  const auto items = list->findItems(QStringLiteral("第二"), Qt::MatchExactly);
  QCOMPARE(items.size(), 1);
  list->setCurrentItem(items.front());
  // The publication's row changed the list: the switch asks first, and goes without saving.
  dialogs::TakeShownTexts();
  dialogs::SetNextAnswer(QMessageBox::No);
  manager.LoadSelected();
  QCOMPARE(dialogs::TakeShownTexts(), QStringList{QStringLiteral("是否先保存当前配置？")});
  QVERIFY(p.TitleLoading());
  QTRY_COMPARE(p.state.CurrentConfigName(), std::string("第二"));

  QSignalSpy ended(&p.Window(), &ui::MainWindow::closeAccepted);
  dialogs::TakeShownTexts();
  dialogs::SetNextAnswer(QMessageBox::Yes);
  p.Window().close();
  QCOMPARE(p.Window().StatusText(2), kWaitingForLoad);
  QTest::qWait(200);  // checks that the close neither asks nor ends meanwhile
  QVERIFY(dialogs::TakeShownTexts().isEmpty());
  QCOMPARE(ended.count(), 0);

  market.Release();
  QVERIFY(ended.wait(20000));
  QCOMPARE(dialogs::TakeShownTexts(), QStringList{QStringLiteral("是否保存配置信息？")});
  QCOMPARE(p.state.configStore->EffectiveValue("第二", "标题列表框").Value(), secondBefore);
  QCOMPARE(p.state.configStore->EffectiveValue("默认配置", "标题列表框").Value(), firstBefore);
}

void AppCloseTest::closeWaitsForAPublicationInFlight_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("waitingStatus");
  QTest::newRow("no save") << int(QMessageBox::No) << kWaitingForPublication;
  QTest::newRow("closing save") << int(QMessageBox::Yes) << QStringLiteral("稍等,正在保存配置...");
}

void AppCloseTest::closeWaitsForAPublicationInFlight() {
  QFETCH(int, answer);
  QFETCH(QString, waitingStatus);
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  Program p(dir);
  QVERIFY(p.Start());
  const std::string before = p.state.configStore->EffectiveValue("默认配置", "标题列表框").Value();
  HeldSubmission market;
  QVERIFY(PublishHeld(p, market, 0));

  ui::MainWindow& w = p.Window();
  QSignalSpy ended(&w, &ui::MainWindow::closeAccepted);
  dialogs::TakeShownTexts();
  dialogs::SetNextAnswer(static_cast<QMessageBox::StandardButton>(answer));
  // The close returns while the publication is still in flight: nothing waits on the GUI thread.
  w.close();
  QCOMPARE(p.state.publicationsInFlight.Count(), 1);
  QCOMPARE(w.StatusText(2), waitingStatus);
  int ticks = 0;
  QTimer probe;
  connect(&probe, &QTimer::timeout, this, [&] { ++ticks; });
  probe.start(10);
  QVERIFY2(orvanta::testing::WaitUntil([&] { return ticks >= 5; }, 20000),
           "the window stopped handling events while it waited");
  QVERIFY(w.isVisible());
  // Closing again meanwhile asks nothing and ends nothing.
  QVERIFY(!w.close());
  QCOMPARE(dialogs::TakeShownTexts(), QStringList{QStringLiteral("是否保存配置信息？")});
  QCOMPARE(ended.count(), 0);

  market.Release();
  QVERIFY(ended.wait(20000));
  QCOMPARE(p.state.publicationsInFlight.Count(), 0);
  QCOMPARE(p.state.titleList.Row(0)->status, std::string(kStatusSuccess));
  // The closing save stores the publication's answer; without a save nothing is written.
  const std::string after = p.state.configStore->EffectiveValue("默认配置", "标题列表框").Value();
  if (answer == QMessageBox::Yes)
    QVERIFY(after.find("<zhuangtai>发布成功</zhuangtai>") != std::string::npos);
  else
    QCOMPARE(after, before);
}

void AppCloseTest::cancelKeepsTheProgramAndARunGoing() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  Program p(dir);
  QVERIFY(p.Start());
  HeldSubmission market;  // should the run publish meanwhile, it publishes here
  QVERIFY(AimAt(p, market));
  p.state.market.login.SetLoginConfirmed(true);
  p.state.sessionCookie.Set("cookie2=x");
  ui::MainWindow& w = p.Window();
  ui::PublishRun* run = p.startup->Parts().run;
  p.Find<QPushButton>("发布信息_按钮")->click();
  QVERIFY(p.state.PublishRunActive.load());
  QSignalSpy ended(&w, &ui::MainWindow::closeAccepted);
  auto runGoesOn = [&] {
    QTest::qWait(300);  // checks that nothing the close posted ends the run meanwhile
    return p.state.PublishRunActive.load() && run->Timer()->isActive() && ended.isEmpty() &&
           !w.Ending() && w.isVisible() && w.StatusText(2) != QStringLiteral("准备关闭系统！") &&
           p.Find<QWidget>("停止发布信息_按钮")->isEnabled();
  };

  dialogs::TakeShownTexts();
  dialogs::SetNextAnswer(QMessageBox::Cancel);
  QVERIFY(!w.close());
  QCOMPARE(dialogs::TakeShownTexts(), QStringList{QStringLiteral("是否保存配置信息？")});
  QVERIFY(runGoesOn());

  // The real box: Esc is its escape button, 取消.
  dialogs::SuppressMessages(false);
  QMessageBox::StandardButtons offered;
  bool escaped = false;
  QTimer poll;
  connect(&poll, &QTimer::timeout, this, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll.stop();
    offered = box->standardButtons();
    QTest::keyClick(box, Qt::Key_Escape);
    escaped = true;
  });
  poll.start(20);
  QVERIFY(!w.close());
  dialogs::SuppressMessages(true);
  QVERIFY(escaped);
  QCOMPARE(offered, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  QVERIFY(runGoesOn());

  // The way out is still there: 否 ends the program, stopping the run.
  market.Release();
  dialogs::SetNextAnswer(QMessageBox::No);
  w.close();
  QVERIFY(ended.count() == 1 || ended.wait(20000));
  QVERIFY(!p.state.PublishRunActive.load());
}

void AppCloseTest::aJournalWriteFailingAtExitIsToldWithoutTheWindow() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  orvanta::testing::FaultVfs vfs;  // before the program's connections open
  Program p(dir);
  p.state.journal = std::make_unique<JournalStore>(p.state.configStore->DatabasePath());
  QVERIFY(p.Start());
  auto* service = p.Window().findChild<ui::JournalService*>(QStringLiteral("JournalService"));
  QVERIFY(service);
  // A publication's worker ends just as the program does: its drain is asked of a GUI thread
  // that no longer runs its loop, so the entry is still queued when the window goes.
  JournalEntry entry;
  entry.timeUtc = 1700000000;
  entry.title = "关闭时写不进去的记录";
  entry.outcome = JournalOutcome::kFailed;
  std::thread([&] { service->Sink()(entry); }).join();
  QCOMPARE(service->Pending(), size_t(1));
  vfs.FailWritesFrom(1);
  StderrCapture err(dir.File("stderr.txt"));
  p.startup.reset();
  const QString said = err.Take();
  // Said once, after the last try.
  QVERIFY2(said.count(QStringLiteral("发布记录写入失败：")) == 1 &&
               said.contains(QStringLiteral("（1 条未能写入）")),
           qPrintable(said));
}

// The pages include the embedded browsers: keep their profile out of the real user folders.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  AppCloseTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "app_close_test.moc"

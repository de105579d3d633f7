// The GUI thread with a configuration of 1,000,000 titles, while a 5 ms timer on it measures the
// longest time it did not answer (budget: never more than 50 ms):
// - BM_StartupWithAMillionTitles: the real start-up with the skin, from the splash on screen to
//   the main window shown with every row loaded (before_splash_ms: the time Begin took before
//   the splash showed, the browser engine's start, with no window on screen);
// - BM_SaveOfAMillionTitles: a save of that configuration by its button, to its end;
// - BM_RunOverAMillionTitles: a publishing run over that list against the demo marketplace (the
//   run's seconds pass as tens of milliseconds), for kRunMs.
// - BM_OpenAndHoverWhileAMillionJournalEntriesUpgrade: a journal of 1,000,000 entries (and the
//   shipped configuration) whose search blocks are built anew on another connection, holding
//   dat.db for writing, while the window opens; once it shows, rebuilds one after another hold
//   the file while the seller hovers failed rows of the title list (a tooltip every 20 ms, for
//   kHoverMs). The configuration's reads and the tooltips' journal reads wait on workers.
// Each prints the longest gap, the longest single event handled (and what it was: a gap without
// a long event is the thread waiting for a CPU), the most CPU time one event took on the GUI
// thread, and the wall time. The machine must be idle: a busy one shows its own waits as gaps
// (an event whose CPU time is far below its length waited for a CPU or a lock), so compare
// several runs and say what the load was.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_ui_config_startup
// ORVANTA_BENCH_ROWS changes the list's size; ORVANTA_BENCH_TRACE=ms prints every event that took
// at least that long, with its time since the measurement began.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QCursor>
#include <QHelpEvent>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/Application.h"
#include "app/Startup.h"
#include "config/ui/ConfigUi.h"
#include "demo_market/DemoMarket.h"
#include "journal/JournalSearch.h"
#include "journal/JournalStore.h"
#include "platform/Database.h"
#include "platform/HttpClient.h"
#include "publish/ui/PublishRun.h"
#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "support/DemoLogin.h"
#include "support/TempDir.h"
#include "support/TitleDatabase.h"
#include "titles/TitleList.h"

namespace {

const int kRows = getenv("ORVANTA_BENCH_ROWS") ? atoi(getenv("ORVANTA_BENCH_ROWS")) : 1000000;
const int kTraceMs = getenv("ORVANTA_BENCH_TRACE") ? atoi(getenv("ORVANTA_BENCH_TRACE")) : 0;
constexpr int kRunMs = 8000;
constexpr int kJournalEntries = 1000000;
constexpr int kHoverMs = 4000;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Times every event the GUI thread handles, so a long gap can be traced to the handler behind it.
class TimedApp : public QApplication {
 public:
  TimedApp(int& argc, char** argv) : QApplication(argc, argv) { since.start(); }
  bool notify(QObject* receiver, QEvent* event) override {
    if (event->type() == QEvent::Show && receiver &&
        receiver->inherits("orvanta::ui::SplashWindow"))
      splashShownMs = since.elapsed();
    if (depth_++ > 0) {  // a nested event counts within its outer one
      const bool handled = QApplication::notify(receiver, event);
      --depth_;
      return handled;
    }
    QElapsedTimer t;
    t.start();
    const double cpuBefore = ThreadCpuMs();
    const int type = event->type();
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    const qint64 ms = t.elapsed();
    const double cpuMs = ThreadCpuMs() - cpuBefore;
    longestCpuMs = std::max(longestCpuMs, cpuMs);
    if (ms > longestMs || (kTraceMs > 0 && ms >= kTraceMs)) {
      const QString what =
          QStringLiteral("event %1 to %2 %3 (parent %4)")
              .arg(type)
              .arg(receiver ? receiver->metaObject()->className() : "?")
              .arg(receiver ? receiver->objectName() : QString())
              .arg(receiver && receiver->parent() ? receiver->parent()->metaObject()->className()
                                                  : "-");
      if (ms > longestMs) {
        longestMs = ms;
        longestWhat = what;
      }
      if (kTraceMs > 0 && ms >= kTraceMs)
        fprintf(stderr, "  %6lld ms: %lld ms (%.1f ms CPU) %s\n",
                static_cast<long long>(since.elapsed() - ms), static_cast<long long>(ms), cpuMs,
                qPrintable(what));
    }
    return handled;
  }
  void Restart() {
    longestMs = 0;
    longestCpuMs = 0;
    longestWhat.clear();
    splashShownMs = -1;
    since.start();
  }
  qint64 longestMs = 0;
  double longestCpuMs = 0;
  qint64 splashShownMs = -1;
  QString longestWhat;
  QElapsedTimer since;

 private:
  int depth_ = 0;
};

TimedApp* timedApp = nullptr;

// The longest time between two turns of the GUI thread's event loop, from Restart on.
class GapProbe {
 public:
  GapProbe() {
    probe_.setInterval(5);
    QObject::connect(&probe_, &QTimer::timeout, [this] { Mark(); });
  }
  void Restart() {
    clock_.start();
    last_ = 0;
    longest_ = 0;
    timedApp->Restart();
    probe_.start();
  }
  // Counts from `ms` after Restart on instead (what came before does not count).
  void CountFrom(qint64 ms) {
    last_ = std::max(last_, ms);
    longest_ = 0;
  }
  // Counts the time up to now (a caller that blocked the thread itself ends with this).
  void Mark() {
    const qint64 now = clock_.elapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  void Report(benchmark::State& state) {
    Mark();
    probe_.stop();
    state.counters["longest_gui_gap_ms"] = static_cast<double>(longest_);
    state.counters["longest_event_ms"] = static_cast<double>(timedApp->longestMs);
    state.counters["longest_event_cpu_ms"] = timedApp->longestCpuMs;
    state.counters["wall_s"] = clock_.elapsed() / 1000.0;
    state.SetLabel(timedApp->longestWhat.toStdString());
  }

 private:
  QTimer probe_;
  QElapsedTimer clock_;
  qint64 last_ = 0, longest_ = 0;
};

// One database of kRows titles for every benchmark (building it takes a while).
const std::string& Folder() {
  static orvanta::testing::TempDir folder;
  static const bool built = orvanta::testing::BuildDatabaseWithTitles(folder.Path(), kRows);
  static const std::string none;
  return built ? folder.Path() : none;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > timeoutMs) return false;
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// The title of journal entry `i`; every tenth entry failed.
std::string JournalTitle(int i) {
  return "夏季新款女装连衣裙 第" + std::to_string(i) + "款";
}

// The shipped configuration with a journal of kJournalEntries, built once.
const std::string& JournalFolder() {
  static orvanta::testing::TempDir folder;
  static const bool built = [] {
    if (!orvanta::testing::BuildDemoDatabase(folder.Path())) return false;
    orvanta::JournalStore store(folder.File("dat.db"));
    std::vector<orvanta::JournalEntry> batch;
    for (int i = 0; i < kJournalEntries; ++i) {
      orvanta::JournalEntry e;
      e.timeUtc = 1700000000 + i * 20;
      e.configuration = "默认配置";
      e.account = "shop_seller01";
      e.title = JournalTitle(i);
      e.publishType = "供应信息";
      e.outcome =
          i % 10 == 0 ? orvanta::JournalOutcome::kFailed : orvanta::JournalOutcome::kSucceeded;
      e.reason = i % 10 == 0 ? "标题信息内容重复" : "";
      e.httpStatus = 200;
      batch.push_back(std::move(e));
      if (batch.size() == 10000 || i + 1 == kJournalEntries) {
        if (!store.Append(batch)) return false;
        batch.clear();
      }
    }
    return true;
  }();
  static const std::string none;
  return built ? folder.Path() : none;
}

// Builds the journal's search blocks anew in one transaction on a connection of its own, as the
// one-off upgrade of a journal written before they existed does; the seconds it held the file.
double RebuildSearchBlocks(const std::string& dbPath) {
  QElapsedTimer t;
  t.start();
  auto db = orvanta::Database::Open(dbPath, orvanta::Database::Access::kReadWrite);
  if (!db.HasValue()) return -1;
  auto tx = db->Begin();
  if (!tx.HasValue()) return -1;
  // The delete takes the file for writing at once; the rebuild keeps it.
  if (!db->Execute("DELETE FROM 发布记录检索表") ||
      !orvanta::RefreshSearchBlocks(*db, 0, kJournalEntries + 1) || !tx->Commit())
    return -1;
  return t.elapsed() / 1000.0;
}

// The program over Folder() with short start-up waits, as main builds it.
struct Program {
  explicit Program(const orvanta::Endpoints* endpoints = nullptr,
                   const std::string& folder = Folder()) {
    app.ProgramDirectory = folder;
    if (endpoints) app.endpoints = *endpoints;
    app.configStore = std::make_unique<orvanta::ConfigStore>(folder);
    (void)app.configStore->Open();
    app.journal = std::make_unique<orvanta::JournalStore>(app.configStore->DatabasePath());
    startup =
        std::make_unique<orvanta::ui::Startup>(app, orvanta::ui::StartupTimings{1, 1, 100, 1});
  }
  // Starts it and waits until the window shows with every row loaded; `begun` runs as soon as
  // Begin has returned (the splash shows).
  bool Start(const std::function<void()>& begun = {}) {
    QEventLoop loop;
    QObject::connect(startup.get(), &orvanta::ui::Startup::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    startup->Begin();
    if (begun) begun();
    loop.exec();
    orvanta::ui::MainWindow* window = startup->Window();
    if (!window || !window->isVisible()) return false;
    // Usable: the load has unlocked the window (its end may come just after the splash went).
    auto* save = window->findChild<QPushButton*>(QStringLiteral("保存配置_按钮"));
    return save && WaitFor([save] { return save->isEnabled(); }, 30000);
  }
  orvanta::AppState app;
  std::unique_ptr<orvanta::ui::Startup> startup;
};

void BM_StartupWithAMillionTitles(benchmark::State& state) {
  if (Folder().empty()) state.SkipWithError("no database");
  for (auto _ : state) {
    Program program;
    int barSteps = 0;
    QObject::connect(program.startup.get(), &orvanta::ui::Startup::progressChanged,
                     [&](int) { ++barSteps; });
    GapProbe gaps;
    gaps.Restart();
    if (!program.Start([&] {
          // What Begin did before the splash showed had no window on screen to freeze.
          state.counters["before_splash_ms"] = static_cast<double>(timedApp->splashShownMs);
          gaps.CountFrom(timedApp->splashShownMs);
        }))
      state.SkipWithError("the window did not come up");
    gaps.Report(state);
    state.counters["bar_updates"] = barSteps;
    state.counters["rows"] = static_cast<double>(program.app.titleList.RowCount());
  }
}
BENCHMARK(BM_StartupWithAMillionTitles)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SaveOfAMillionTitles(benchmark::State& state) {
  if (Folder().empty()) state.SkipWithError("no database");
  for (auto _ : state) {
    Program program;
    if (!program.Start()) state.SkipWithError("the window did not come up");
    orvanta::ui::ConfigUi* config = program.startup->Parts().config;
    bool ok = false, finished = false;
    QObject::connect(config, &orvanta::ui::ConfigUi::saveFinished, [&](bool saved) {
      ok = saved;
      finished = true;
    });
    GapProbe gaps;
    gaps.Restart();
    program.startup->Window()->findChild<QPushButton*>(QStringLiteral("保存配置_按钮"))->click();
    gaps.Mark();
    if (!WaitFor([&] { return finished; }, 30000) || !ok) {
      static std::string why;
      why = "no save: finished=" + std::to_string(finished) + " ok=" + std::to_string(ok) +
            " config=" + program.app.CurrentConfigName() +
            " saving=" + std::to_string(program.app.SaveInProgress.load()) +
            " modal=" + (QApplication::activeModalWidget() ? "yes" : "no") +
            " status=" + program.startup->Window()->StatusText(2).toStdString();
      state.SkipWithError(why.c_str());
    }
    gaps.Report(state);
  }
}
BENCHMARK(BM_SaveOfAMillionTitles)->Iterations(1)->Unit(benchmark::kSecond);

void BM_RunOverAMillionTitles(benchmark::State& state) {
  if (Folder().empty()) state.SkipWithError("no database");
  orvanta::demo::DemoMarket market;
  if (!market.Start()) state.SkipWithError("no demo marketplace");
  const orvanta::Endpoints endpoints = orvanta::demo::DemoEndpoints(market);
  for (auto _ : state) {
    Program program(&endpoints);
    if (!program.Start()) state.SkipWithError("the window did not come up");
    orvanta::AppState& app = program.app;
    orvanta::ui::MainWindow& window = *program.startup->Window();
    // Logged in with the demo account, as after a login.
    orvanta::HttpClient client(app.endpoints, app.sessionCookie);
    (void)orvanta::testing::LogInToDemo(client, app.endpoints);
    app.market.login.SetLoginConfirmed(true);
    (void)app.content.library.AddContent("html", "说明", "<p>【插入标题】详细说明</p>", 1);
    orvanta::PublishType type;
    type.发布类型标题 = "供应信息";
    type.发布web引用页面 = app.endpoints.OfferFormAddress();
    type.发布类型POST地址 = app.endpoints.OfferFormAddress();
    type.发布成功文本 = orvanta::demo::kDefaultSuccessText;
    app.publishTypes.ReplaceAll({type});
    app.publishTypes.Select(1);
    auto* run = program.startup->Parts().run;
    run->SetPeriodDivisor(100);
    run->SetImageChooser(
        [] { return std::vector<std::string>{"http://img.china.alibaba.com/img/ibank/1.jpg"}; });
    GapProbe gaps;
    gaps.Restart();
    window.findChild<QPushButton*>(QStringLiteral("发布信息_按钮"))->click();
    // A start takes the form afresh; this window has no browser form, so the capture it waits
    // for is handed in at once, as the form's own submission would.
    app.market.capturedOfferPost.Set("subject=x&details=y&");
    gaps.Mark();
    if (!run->Scheduler().Running()) state.SkipWithError("the run did not start");
    (void)WaitFor([] { return false; }, kRunMs);
    run->StopRun();
    gaps.Report(state);
    size_t published = 0;
    for (size_t i = 0; i < 1000 && i < app.titleList.RowCount(); ++i)
      if (app.titleList.Row(i)->status == "发布成功") ++published;
    state.counters["published"] = static_cast<double>(published);
    if (published == 0) {
      static std::string why;
      why = window.StatusText(2).toStdString() + " " + app.titleList.Row(0)->status;
      state.SkipWithError(why.c_str());
    }
  }
}
BENCHMARK(BM_RunOverAMillionTitles)->Iterations(1)->Unit(benchmark::kSecond);

// Rebuilds the search blocks on a thread of its own, once or (`repeat`) again and again until
// stopped: a writer holding dat.db for the whole phase.
class BusyWriter {
 public:
  BusyWriter(std::string dbPath, bool repeat)
      : thread_([this, repeat, path = std::move(dbPath)](std::stop_token stop) {
          do {
            const double s = RebuildSearchBlocks(path);
            if (s < 0) break;
            if (rebuilds_++ == 0) firstS_ = s;
          } while (repeat && !stop.stop_requested());
          done_ = true;
        }) {}
  // Stops it with the GUI thread turning (a rebuild ends only at its commit); the rebuilds run.
  int Stop() {
    thread_.request_stop();
    (void)WaitFor([this] { return done_.load(); }, 120000);
    return rebuilds_;
  }
  double FirstSeconds() const { return firstS_; }

 private:
  std::atomic<int> rebuilds_{0};
  std::atomic<double> firstS_{0};
  std::atomic<bool> done_{false};
  std::jthread thread_;  // last
};

void BM_OpenAndHoverWhileAMillionJournalEntriesUpgrade(benchmark::State& state) {
  if (JournalFolder().empty()) state.SkipWithError("no database");
  const std::string dbPath = JournalFolder() + "/dat.db";
  for (auto _ : state) {
    Program program(nullptr, JournalFolder());
    GapProbe gaps;
    gaps.Restart();
    auto opening = std::make_unique<BusyWriter>(dbPath, false);
    const bool up = program.Start([&] { gaps.CountFrom(timedApp->splashShownMs); });
    state.counters["rebuilds_while_opening"] = opening->Stop();
    state.counters["rebuild_s"] = opening->FirstSeconds();
    if (!up) state.SkipWithError("the window did not come up");
    orvanta::ui::MainWindow& window = *program.startup->Window();
    // Failed rows whose titles the journal holds, on the visible part of the list.
    orvanta::TitleList& list = program.app.titleList;
    list.Clear();
    for (int i = 0; i < 40; ++i) {
      list.AppendTitle(JournalTitle(i * 10 * 997));
      (void)list.SetStatus(static_cast<size_t>(i), "发布失败[原因]:标题信息内容重复");
    }
    auto* view = window.findChild<QTableView*>(QStringLiteral("标题列表框"));
    QWidget* viewport = view->viewport();
    (void)WaitFor([&] { return view->model()->rowCount() == 40; }, 10000);

    auto hovering = std::make_unique<BusyWriter>(dbPath, true);
    int hovers = 0;
    QElapsedTimer hoverClock;
    hoverClock.start();
    QTimer hover;
    QObject::connect(&hover, &QTimer::timeout, [&] {
      const int row = hovers++ % 20;  // the rows on screen
      const QPoint at = view->visualRect(view->model()->index(row, 3)).center();
      QCursor::setPos(viewport->mapToGlobal(at));
      QHelpEvent e(QEvent::ToolTip, at, viewport->mapToGlobal(at));
      QCoreApplication::sendEvent(viewport, &e);
    });
    hover.start(20);
    (void)WaitFor([&] { return hoverClock.elapsed() >= kHoverMs; }, kHoverMs + 1000);
    state.counters["rebuilds_while_hovering"] = hovering->Stop();
    state.counters["hovers"] = hovers;
    // The answers arrive once the file is free.
    (void)WaitFor([&] { return QToolTip::text().contains(QStringLiteral("时间：")); }, 30000);
    hover.stop();
    gaps.Report(state);
    state.counters["tip_answered"] = QToolTip::text().contains(QStringLiteral("时间："));
    QToolTip::hideText();
  }
}
BENCHMARK(BM_OpenAndHoverWhileAMillionJournalEntriesUpgrade)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  TimedApp app(argc, argv);
  timedApp = &app;
  orvanta::ui::ApplySkin(app);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Start-up with a configuration of 1,000,000 titles: the real start-up (splash, main window with
// every page, first-idle load) while a 5 ms timer on the GUI thread measures the longest time
// the thread did not answer. Budget: never more than 50 ms blocked; the rows reach the view in
// batches. Prints the longest gap, the longest single event handled (and what it was: a gap
// without a long event is the thread waiting for a CPU), the load's wall time and how often
// the splash bar moved.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_ui_config_startup
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>
#include <cstdlib>

#include "shell/AppState.h"
#include "shell/MainWindow.h"
#include "app/Startup.h"
#include "config/ui/ConfigUi.h"
#include "support/TempDir.h"
#include "support/TitleDatabase.h"

namespace {

// Times every event the GUI thread handles, so a long gap can be traced to the handler behind it
// (a gap with no long event was the thread waiting for a CPU).
class TimedApp : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    QElapsedTimer t;
    t.start();
    const int type = event->type();
    const bool handled = QApplication::notify(receiver, event);
    const qint64 ms = t.elapsed();
    if (ms > longestMs) {
      longestMs = ms;
      longestWhat =
          QStringLiteral("event %1 to %2 (parent %3)")
              .arg(type)
              .arg(receiver ? receiver->metaObject()->className() : "?")
              .arg(receiver && receiver->parent() ? receiver->parent()->metaObject()->className()
                                                  : "-");
    }
    return handled;
  }
  qint64 longestMs = 0;
  QString longestWhat;
};

TimedApp* timedApp = nullptr;

const int kRows = getenv("ORVANTA_BENCH_ROWS") ? atoi(getenv("ORVANTA_BENCH_ROWS")) : 1000000;

void BM_StartupWithAMillionTitles(benchmark::State& state) {
  orvanta::testing::TempDir folder;
  const std::string& dir = folder.Path();
  if (!orvanta::testing::BuildDatabaseWithTitles(dir, kRows)) state.SkipWithError("no database");
  for (auto _ : state) {
    orvanta::AppState app;
    app.ProgramDirectory = dir;
    app.configStore = std::make_unique<orvanta::ConfigStore>(dir);
    orvanta::ui::Startup startup(app, orvanta::ui::StartupTimings{1, 1, 100, 1});
    int barSteps = 0;
    QObject::connect(&startup, &orvanta::ui::Startup::progressChanged, [&](int) { ++barSteps; });
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      qint64 now = clock.elapsed();
      longest = std::max(longest, now - last);
      last = now;
    });
    clock.start();
    probe.start();
    QEventLoop loop;
    QObject::connect(&startup, &orvanta::ui::Startup::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    startup.Begin();
    // Begin builds the pages (the browsers too) before the loop runs: measure from then on.
    last = clock.elapsed();
    longest = 0;
    timedApp->longestMs = 0;
    qint64 begun = last;
    loop.exec();
    state.counters["startup_to_window_s"] = (clock.elapsed() - begun) / 1000.0;
    state.counters["longest_gui_gap_ms"] = static_cast<double>(longest);
    state.counters["longest_event_ms"] = static_cast<double>(timedApp->longestMs);
    state.SetLabel(timedApp->longestWhat.toStdString());
    state.counters["bar_updates"] = barSteps;
    state.counters["rows"] = static_cast<double>(app.titleList.RowCount());
  }
}
BENCHMARK(BM_StartupWithAMillionTitles)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  TimedApp app(argc, argv);
  timedApp = &app;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

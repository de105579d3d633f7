// The title list shown in its QTableView (offscreen) with a million titles of ~30 Chinese
// characters: the process's peak memory (VmHWM), the import as the user sees it (until the view
// shows every row), scrolling (one repaint per step, only visible rows drawn) and deleting half
// the rows. Prints each figure with its budget after the Google Benchmark table.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "app/Pages.h"
#include "support/PeakMemory.h"
#include "titles/TitleImport.h"
#include "titles/ui/TitleListPanel.h"
#include "titles/ui/TitleTableModel.h"

namespace {

constexpr size_t kRows = 1000000;
// WriteTitles creates this file, LoadAndShow imports it, and main removes it as its last step.
const char* const kPath = "/tmp/orvanta_bench_ui_titles.txt";

// state comes before window so that the window, whose pages are filled from the state, is
// destroyed first. panel and view are borrowed from the window's widget tree and dangle once the
// window is reset.
struct World {
  std::unique_ptr<orvanta::AppState> state;
  std::unique_ptr<orvanta::ui::MainWindow> window;
  orvanta::ui::TitleListPanel* panel = nullptr;
  QTableView* view = nullptr;
};
World* g_world = nullptr;
// The benchmarks and LoadAndShow leave their results here for main to print. A benchmark excluded
// by a command-line filter leaves its figure at 0.
double g_importSeconds = 0, g_scrollMs = 0, g_deleteSeconds = 0;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// This thread's CPU time: on a machine shared with other builds it shows the work itself.
double CpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
// g_flushSeconds is a part of g_importSeconds, not an addition to it: both end after the repaint,
// but it starts only when the import has returned.
double g_importCpu = 0, g_flushSeconds = 0, g_scrollCpuMs = 0, g_deleteCpu = 0;

// The fixed seed repeats the same titles from run to run. A line takes 28 * 3 bytes of characters,
// up to 6 digits and 2 bytes of line end, so at most 92 bytes.
void WriteTitles() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> cp(0x4E00, 0x9FA5);
  std::ofstream out(kPath, std::ios::binary);
  std::string line;
  for (size_t i = 0; i < kRows; ++i) {
    line.clear();
    for (int k = 0; k < 28; ++k) {
      int c = cp(rng);
      // Every code point drawn lies between U+0800 and U+FFFF, so UTF-8 needs exactly three bytes.
      // For example 0x4E00 gives 0xE0|4 = E4, 0x80|0x38 = B8 and 0x80|0 = 80.
      line += static_cast<char>(0xE0 | (c >> 12));
      line += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      line += static_cast<char>(0x80 | (c & 0x3F));
    }
    // The row number after a fixed count of characters makes every title distinct, even if two
    // random parts were equal.
    line += std::to_string(i);
    line += "\r\n";
    out << line;
  }
}

// Import the way the page does (the list fills while the model follows), then wait until the
// view knows every row.
void LoadAndShow(World& w) {
  double t0 = Now(), c0 = CpuNow();
  auto r = orvanta::ImportTitleFile(kPath, w.state->titleList);
  if (!r.ok) std::fprintf(stderr, "import failed: %s\n", r.error.c_str());
  double t1 = Now();
  w.panel->Model()->Flush();
  QApplication::processEvents();
  // repaint() draws before it returns, where update() would only queue the drawing and leave it
  // out of the time.
  w.view->viewport()->repaint();
  g_importSeconds = Now() - t0;
  g_flushSeconds = Now() - t1;
  g_importCpu = CpuNow() - c0;
}

void BM_ScrollStep(benchmark::State& state) {
  World& w = *g_world;
  QScrollBar* bar = w.view->verticalScrollBar();
  // 500 steps cross the list about once: a maximum of 999,980 gives a step of 1999 and ends near
  // 999,500. The lower bound of 1 keeps a short list moving.
  int step = std::max(1, bar->maximum() / 500);
  int value = 0;
  double total = 0, cpu = 0;
  long steps = 0;
  for (auto _ : state) {
    value = (value + step) % (bar->maximum() + 1);
    double t0 = Now(), c0 = CpuNow();
    bar->setValue(value);
    w.view->viewport()->repaint();
    total += Now() - t0;
    cpu += CpuNow() - c0;
    ++steps;
  }
  g_scrollMs = total / static_cast<double>(steps) * 1000.0;
  g_scrollCpuMs = cpu / static_cast<double>(steps) * 1000.0;
}
// The count matches the divisor 500 in the step, and being above zero it keeps the averages from
// dividing by zero.
BENCHMARK(BM_ScrollStep)->Iterations(500)->Unit(benchmark::kMillisecond);

// Registered after the scroll benchmark, so that scrolling is measured on the full list in the
// default order.
void BM_DeleteHalfShown(benchmark::State& state) {
  World& w = *g_world;
  for (auto _ : state) {
    state.PauseTiming();
    // Selects rows 0, 2, ... 999,998, that is 500,000 of the million, while the benchmark's timer
    // is paused.
    for (size_t i = 0; i < w.state->titleList.RowCount(); i += 2)
      w.state->titleList.SetSelected(i, true);
    state.ResumeTiming();
    double t0 = Now(), c0 = CpuNow();
    w.panel->DeleteSelected();
    QApplication::processEvents();
    w.view->viewport()->repaint();
    g_deleteSeconds = Now() - t0;
    g_deleteCpu = CpuNow() - c0;
  }
}
// One iteration only: a second would start from 500,000 rows and delete just 250,000.
BENCHMARK(BM_DeleteHalfShown)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform when QApplication is constructed, so this must come first. A value set
  // by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  WriteTitles();
  // A peak never falls, so this baseline is read after the file is written and before the window
  // exists.
  long before = orvanta::testing::ProcessPeakKb();

  World w;
  w.state = std::make_unique<orvanta::AppState>();
  w.window = std::make_unique<orvanta::ui::MainWindow>(orvanta::WindowFactsOf(*w.state));
  orvanta::ui::PopulatePages(*w.window, *w.state);
  w.window->resize(960, 646);
  w.window->show();
  QApplication::processEvents();
  w.panel = w.window->findChild<orvanta::ui::TitleListPanel*>(QStringLiteral("标题列表_分组框"));
  w.view = w.panel->View();
  g_world = &w;
  LoadAndShow(w);
  // Read before the benchmarks run, so the memory figure leaves out whatever scrolling and
  // deleting add.
  long loaded = orvanta::testing::ProcessPeakKb();

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\n%-34s %12s %12s %8s\n", "figure", "value", "budget", "ratio");
  std::printf("%-34s %9.1f MB %9.1f MB %8.2f\n", "peak memory, 1e6 titles shown",
              static_cast<double>(loaded) / 1024.0, 400.0,
              static_cast<double>(loaded) / 1024.0 / 400.0);
  std::printf("%-34s %9.1f MB\n", "  (peak before loading)", static_cast<double>(before) / 1024.0);
  std::printf("%-34s %10.3f s %10.3f s %8.2f\n", "import until shown (wall)", g_importSeconds, 1.0,
              g_importSeconds / 1.0);
  std::printf("%-34s %10.3f s %10.3f s %8.2f\n", "import until shown (cpu)", g_importCpu, 1.0,
              g_importCpu / 1.0);
  std::printf("%-34s %10.3f s\n", "  of which view update (wall)", g_flushSeconds);
  std::printf("%-34s %9.2f ms %9.2f ms %8.2f\n", "scroll step, repaint (wall)", g_scrollMs, 16.0,
              g_scrollMs / 16.0);
  std::printf("%-34s %9.2f ms %9.2f ms %8.2f\n", "scroll step, repaint (cpu)", g_scrollCpuMs, 16.0,
              g_scrollCpuMs / 16.0);
  std::printf("%-34s %10.3f s %10.3f s %8.2f\n", "delete 5e5 of 1e6, shown (wall)", g_deleteSeconds,
              0.5, g_deleteSeconds / 0.5);
  std::printf("%-34s %10.3f s %10.3f s %8.2f\n", "delete 5e5 of 1e6, shown (cpu)", g_deleteCpu, 0.5,
              g_deleteCpu / 0.5);
  std::printf("%-34s %12zu\n", "rows in view after delete",
              static_cast<size_t>(w.view->model()->rowCount()));
  w.window.reset();
  w.state.reset();
  std::remove(kPath);
  return 0;
}

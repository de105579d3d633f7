// Reading the stored title list: a value text of 1,000,000 rows of about 30 Chinese characters,
// parsed once and every row's biaoti, type and zhuangtai read by path the way the title-list
// load does. Budget: under 1 s for parse plus reads.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <ctime>

#include "config/ValueText.h"

namespace {

constexpr int kRows = 1000000;
constexpr double kBudgetSeconds = 1.0;

std::string MakeTitleList(int rows) {
  static const char* kWords[] = {"不锈钢", "保温杯", "大容量", "商务", "真空", "厂家",
                                 "直销",   "定制",   "批发",   "加厚", "纯棉", "毛巾"};
  std::string text = "<data fieldname=\"\">\r\n";
  text.reserve(static_cast<size_t>(rows) * 170);
  for (int i = 0; i < rows; ++i) {
    std::string title;
    // About 30 characters: ten words of two or three characters, then a number.
    for (int w = 0; w < 10; ++w) title += kWords[(i + w * 7) % 12];
    title += std::to_string(i);
    text += "<row><biaoti>" + title + "</biaoti><type>供应信息</type><zhuangtai>" +
            (i % 3 == 0 ? "发布成功" : "") + "</zhuangtai></row>\r\n";
  }
  text += "</data>";
  return text;
}

// CPU time of this process: on a shared machine wall time also counts other programs' turns.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct Totals {
  size_t bytes = 0;
  int rows = 0;
};

// The title-list load as written: every read goes through a path.
Totals ReadByPath(std::string text) {
  orvanta::ValueTextReader reader(std::move(text));
  Totals t;
  int n = reader.ChildCount("@1/");
  for (int i = 1; i <= n; ++i) {
    const std::string row = "@1/@" + std::to_string(i);
    for (const std::string& name : reader.ChildNames(row)) {
      std::string_view text = reader.TextView(row + "/" + name);
      std::string value = name == "biaoti" ? orvanta::UnescapeMarkup(text) : std::string(text);
      t.bytes += value.size();
    }
    t.rows = i;
  }
  return t;
}

// The same reads through node handles: no path texts to build and parse.
Totals ReadByNode(std::string text) {
  orvanta::ValueTextReader reader(std::move(text));
  Totals t;
  auto root = reader.Root();
  int n = reader.ChildCount(root);
  for (int i = 1; i <= n; ++i) {
    auto row = reader.Child(root, i);
    int cells = reader.ChildCount(row);
    for (int c = 1; c <= cells; ++c) {
      auto cell = reader.Child(row, c);
      std::string_view name = reader.Name(cell);
      std::string value = name == "biaoti" ? orvanta::UnescapeMarkup(reader.TextView(cell))
                                           : std::string(reader.TextView(cell));
      t.bytes += value.size();
    }
    t.rows = i;
  }
  return t;
}

void RunTitleList(benchmark::State& state, Totals (*read)(std::string), const char* label) {
  static const std::string text = MakeTitleList(kRows);
  double worst = 0;
  double worstCpu = 0;
  double bestCpu = 1e9;
  for (auto _ : state) {
    state.PauseTiming();
    std::string copy = text;
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    double cpuStart = CpuSeconds();
    Totals t = read(std::move(copy));
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    worstCpu = std::max(worstCpu, CpuSeconds() - cpuStart);
    bestCpu = std::min(bestCpu, CpuSeconds() - cpuStart);
    if (t.rows != kRows) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(t.bytes);
    worst = std::max(worst, seconds);
  }
  state.counters["rows"] = kRows;
  std::printf(
      "title list value text, %d rows (%.1f MB), %s: parse + read all rows in %d runs: "
      "worst %.3f s wall; CPU best %.3f s, worst %.3f s (budget %.1f s: best %.0f%%, worst "
      "%.0f%%)\n",
      kRows, text.size() / 1e6, label, static_cast<int>(state.iterations()), worst, bestCpu,
      worstCpu, kBudgetSeconds, bestCpu / kBudgetSeconds * 100, worstCpu / kBudgetSeconds * 100);
}
void BM_TitleListByPath(benchmark::State& state) {
  RunTitleList(state, ReadByPath, "reads by path");
}
void BM_TitleListByNode(benchmark::State& state) {
  RunTitleList(state, ReadByNode, "reads by node");
}
BENCHMARK(BM_TitleListByPath)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TitleListByNode)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

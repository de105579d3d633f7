// Saving and loading a configuration that holds 1,000,000 titles of about 30 characters.
//
// BM_SaveConfiguration: the program's save (every component's value text built from the models,
// all written in one transaction) beside a bare write of the same title-list text with one
// UPDATE. Budget: at most 1.5 times the bare write.
// BM_LoadConfiguration: the title-list load (read, parse, append to the TitleList in batches)
// beside a bare read and parse of the same text. Budget: at most 2 times the bare read and
// parse; peak memory of the load under 500 MB.
//
// Both print wall and CPU seconds (on a shared machine wall time also counts other programs'
// turns) and the ratios, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "config/ConfigSave.h"
#include "config/LoadProgress.h"
#include "config/TitleListValue.h"
#include "config/ValueText.h"
#include "content/ContentState.h"
#include "support/PeakMemory.h"
#include "support/TempDir.h"
#include "titles/TitleList.h"

namespace {

constexpr int kRows = 1000000;

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Timing {
  double wall = 0;
  double cpu = 0;
};

template <class Fn>
Timing Time(Fn fn) {
  double w = WallSeconds(), c = CpuSeconds();
  fn();
  return {WallSeconds() - w, CpuSeconds() - c};
}

// Peak resident memory since the last reset, in MB.
long PeakMb() {
  return orvanta::testing::ProcessPeakKb() / 1024;
}

void FillTitles(orvanta::TitleList& list) {
  static const char* kWords[] = {"不锈钢", "保温杯", "大容量", "商务", "真空", "厂家",
                                 "直销",   "定制",   "批发",   "加厚", "纯棉", "毛巾"};
  std::vector<std::string> titles;
  titles.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    std::string title;
    for (int w = 0; w < 10; ++w) title += kWords[(i + w * 7) % 12];
    titles.push_back(title + std::to_string(i));
  }
  std::vector<std::string_view> views(titles.begin(), titles.end());
  (void)list.AppendTitles(views);
  for (int i = 0; i < kRows; i += 3) (void)list.SetStatus(i, "发布成功");
}

struct Fixture {
  orvanta::testing::TempDir folder;
  bool built = orvanta::testing::BuildDemoDatabase(folder.Path());
  std::string dir = folder.Path();
  orvanta::ConfigStore store{dir};
  orvanta::TitleList titles;
  orvanta::ContentState content;
  orvanta::SaveSources sources;
  Fixture() {
    FillTitles(titles);
    sources.titles = &titles;
    sources.content = &content;
    sources.currentConfigName = "默认配置";
    sources.extras = orvanta::ToMap(orvanta::ConfigExtras{});
  }
};

void BM_SaveConfiguration(benchmark::State& state) {
  Fixture f;
  if (!f.built) state.SkipWithError("no database");
  const std::string text = orvanta::WriteTitleListValue(f.titles, "");
  Timing save, bare;
  bool ok = true;
  for (auto _ : state) {
    Timing s =
        Time([&] { ok = ok && SaveConfigurationValues(f.store, "默认配置", f.sources).IsOk(); });
    Timing b = Time([&] { ok = ok && f.store.UpdateConfigValues("默认配置", {{1, text}}).IsOk(); });
    save.wall += s.wall;
    save.cpu += s.cpu;
    bare.wall += b.wall;
    bare.cpu += b.cpu;
  }
  if (!ok) state.SkipWithError("a save failed");
  double n = static_cast<double>(state.iterations());
  state.counters["save_wall_s"] = save.wall / n;
  state.counters["save_cpu_s"] = save.cpu / n;
  state.counters["bare_write_wall_s"] = bare.wall / n;
  state.counters["bare_write_cpu_s"] = bare.cpu / n;
  state.counters["ratio_wall"] = save.wall / bare.wall;
  state.counters["ratio_cpu"] = save.cpu / bare.cpu;
  state.counters["value_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_SaveConfiguration)->Iterations(3)->Unit(benchmark::kSecond);

void BM_LoadConfiguration(benchmark::State& state) {
  Timing load, bare;
  long peak = 0;
  long processPeak = 0;
  size_t rows = 0;
  {
    Fixture f;
    if (!f.built) state.SkipWithError("no database");
    if (!SaveConfigurationValues(f.store, "默认配置", f.sources)) state.SkipWithError("no save");
    std::string dir = f.dir;
    // The load starts from an empty list, as at start-up.
    orvanta::ConfigStore store(dir);
    for (auto _ : state) {
      Timing b = Time([&] {
        orvanta::ValueTextReader reader(store.EffectiveValue("默认配置", "标题列表框").Value());
        benchmark::DoNotOptimize(reader.ChildCount(reader.Root()));
      });
      orvanta::TitleList list;
      orvanta::LoadProgress progress;
      orvanta::testing::ResetProcessPeak();
      long before = PeakMb();
      Timing l = Time([&] {
        benchmark::DoNotOptimize(
            orvanta::ExtrasFromMap(store.ReadExtras("默认配置").Value()).countLimit);
        (void)orvanta::LoadTitleListValue(store.EffectiveValue("默认配置", "标题列表框").Value(),
                                          list, progress);
      });
      peak = std::max(peak, PeakMb() - before);
      processPeak = std::max(processPeak, PeakMb());
      rows = list.RowCount();
      load.wall += l.wall;
      load.cpu += l.cpu;
      bare.wall += b.wall;
      bare.cpu += b.cpu;
    }
  }
  if (rows != static_cast<size_t>(kRows)) state.SkipWithError("rows missing");
  double n = static_cast<double>(state.iterations());
  state.counters["load_wall_s"] = load.wall / n;
  state.counters["load_cpu_s"] = load.cpu / n;
  state.counters["bare_read_parse_wall_s"] = bare.wall / n;
  state.counters["bare_read_parse_cpu_s"] = bare.cpu / n;
  state.counters["ratio_wall"] = load.wall / bare.wall;
  state.counters["ratio_cpu"] = load.cpu / bare.cpu;
  // What the load added on top of the memory in use before it, and the process's peak then.
  state.counters["load_peak_MB"] = static_cast<double>(peak);
  state.counters["process_peak_MB"] = static_cast<double>(processPeak);
}
BENCHMARK(BM_LoadConfiguration)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

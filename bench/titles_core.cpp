// Title list at a million titles: import (UTF-8, GBK and UTF-16 as Windows Notepad saves
// "Unicode") against a plain read-and-split of the same file, generation of 100 x 100 x 100
// titles, and deleting half of a million rows.
// Prints each figure with its budget and ratio after the Google Benchmark table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "titles/TitleGenerator.h"
#include "titles/TitleImport.h"
#include "titles/TitleList.h"

namespace {

using orvanta::TitleList;
// Each benchmark times its operation twice: through Google Benchmark's own loop, and through a
// Stamp taken just before the operation and added to a Span just after it. Record averages the
// Span over the runs and files the result under a name. PrintSummary looks the figures up by the
// same names, so the strings on both sides must match. The input files are written on the first
// FilePath call and removed at the end of main.
struct Span;
void Record(const std::string& name, benchmark::State& state, const Span& total, int runs);
// Must stay equal to the 100 x 100 x 100 combinations BM_Generate builds, because that benchmark
// checks its count against this.
constexpr size_t kRows = 1000000;

struct Figure {
  double wall, cpu;
};
std::map<std::string, Figure>& Seconds() {
  static std::map<std::string, Figure> s;
  return s;
}

// ~30 Chinese characters per line, each line distinct.
std::string MakeUtf8Lines() {
  // The fixed seed repeats the same text from run to run, so figures stay comparable.
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> cp(0x4E00, 0x9FA5);
  std::string out;
  // A row takes at most 28 * 3 + 6 digits + 2 = 92 bytes, so the string never reallocates while it
  // grows.
  out.reserve(kRows * 96);
  for (size_t i = 0; i < kRows; ++i) {
    for (int k = 0; k < 28; ++k) {
      int c = cp(rng);
      // Every code point drawn needs exactly three UTF-8 bytes: U+4E00 becomes E4 B8 80.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
    out += std::to_string(i);
    out += "\r\n";
  }
  return out;
}

// UTF-16 little endian behind its byte order mark (the text is all in the Basic Multilingual
// Plane).
std::string ToUtf16Le(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  out.reserve(utf8.size() + 2);
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the sequence length, up to three bytes. For E4 B8 80 the loop below goes
    // from 0x4 to 0x138 to 0x4E00, written low byte first as 00 4E.
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    unsigned cp = len == 1 ? c : c & (len == 2 ? 0x1F : 0x0F);
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
    i += len;
  }
  return out;
}

// The values index kEncodingNames and the paths in FilePath, and are also the benchmark arguments,
// so all of these must keep the same order.
enum Encoding { kUtf8 = 0, kGbk = 1, kUtf16 = 2 };
const char* const kEncodingNames[] = {"utf8", "gbk", "utf16"};

const std::string& FilePath(int encoding) {
  static std::string paths[3];
  // An empty first path means the files are not written yet. Callers fetch the path outside their
  // timed sections, so this slow step stays out of the figures.
  if (paths[0].empty()) {
    std::string text = MakeUtf8Lines();
    for (int e = 0; e < 3; ++e) {
      paths[e] = std::string("/tmp/orvanta_bench_titles_") + kEncodingNames[e] + ".txt";
      // The temporary stream closes at the end of the statement, so the file is complete before
      // anyone reads it.
      std::ofstream(paths[e], std::ios::binary)
          << (e == kUtf8 ? text : e == kGbk ? orvanta::Utf8ToGbk(text) : ToUtf16Le(text));
    }
  }
  return paths[encoding];
}

// The plainest fast read: one read() of the whole file into a buffer.
std::string ReadWhole(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  std::string bytes(static_cast<size_t>(std::ftell(f)), '\0');
  std::fseek(f, 0, SEEK_SET);
  size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // Drops the zero-filled tail if fewer bytes were read than the size promised.
  bytes.resize(got);
  return bytes;
}

// Wall time, and this thread's CPU time: on a loaded machine (other builds sharing the two
// cores) the CPU figure shows the work itself, the wall figure what the user would wait.
struct Stamp {
  double wall, cpu;
};
Stamp Now() {
  timespec ts{};
  // Counts the calling thread only; work handed to other threads would show in the wall figure but
  // not here.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return {
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
      static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9};
}
struct Span {
  double wall = 0, cpu = 0;
  void Add(Stamp t0) {
    Stamp t1 = Now();
    wall += t1.wall - t0.wall;
    cpu += t1.cpu - t0.cpu;
  }
};

void BM_ReadAndSplit(benchmark::State& state) {
  const std::string& path = FilePath(static_cast<int>(state.range(0)));
  Span total;
  int runs = 0;
  for (auto _ : state) {
    Stamp t0 = Now();
    std::string bytes = ReadWhole(path);
    auto lines = orvanta::SplitTitleLines(bytes);
    benchmark::DoNotOptimize(lines.data());
    // Taken before bytes and lines are destroyed, so freeing them is not in the recorded figure.
    total.Add(t0);
    ++runs;
  }
  Record(std::string("read+split ") + kEncodingNames[state.range(0)], state, total, runs);
}

void BM_Import(benchmark::State& state) {
  const std::string& path = FilePath(static_cast<int>(state.range(0)));
  Span total;
  int runs = 0;
  for (auto _ : state) {
    // A fresh list each time, built before the stamp, so every run imports into an empty list.
    TitleList list;
    Stamp t0 = Now();
    auto r = orvanta::ImportTitleFile(path, list);
    total.Add(t0);
    ++runs;
    if (!r.ok || r.added != kRows) state.SkipWithError("import failed");
  }
  Record(std::string("import ") + kEncodingNames[state.range(0)], state, total, runs);
}

void BM_Generate(benchmark::State& state) {
  std::vector<std::string> w1, w2, w3;
  for (int i = 0; i < 100; ++i) {
    w1.push_back("城市名称" + std::to_string(i));
    w2.push_back("连锁餐厅品牌" + std::to_string(i));
    w3.push_back("要多久能到达目的地" + std::to_string(i));
  }
  orvanta::TitleGeneratorInput in{"从内蒙古到【字符1】在到【字符2】【字符3】", w1, w2, w3};
  Span total;
  int runs = 0;
  for (auto _ : state) {
    TitleList list;
    Stamp t0 = Now();
    size_t added = orvanta::GenerateTitles(in, list);
    total.Add(t0);
    ++runs;
    if (added != kRows) state.SkipWithError("generation count");
  }
  Record("generate 1e6", state, total, runs);
}

void BM_DeleteHalf(benchmark::State& state) {
  TitleList list;
  orvanta::TitleFileResult r = orvanta::ImportTitleFile(FilePath(kUtf8), list);
  (void)r;
  Span total;
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass leaves 500,000 rows, so the full list is imported again before the next one; the
    // first pass uses the import above.
    if (list.RowCount() != kRows) {
      list.Clear();
      (void)orvanta::ImportTitleFile(FilePath(kUtf8), list);
    }
    // Selecting rows 0, 2, 4 and so on interleaves deleted and surviving rows instead of removing
    // one solid block.
    for (size_t i = 0; i < kRows; i += 2) list.SetSelected(i, true);
    state.ResumeTiming();
    Stamp t0 = Now();
    size_t removed = list.DeleteSelected();
    total.Add(t0);
    ++runs;
    if (removed != kRows / 2) state.SkipWithError("delete count");
  }
  Record("delete 5e5 of 1e6", state, total, runs);
}

// Expects runs above zero, which the fixed iteration counts provide. A second call with the same
// name replaces the earlier figure.
void Record(const std::string& name, benchmark::State& state, const Span& total, int runs) {
  Figure f{total.wall / runs, total.cpu / runs};
  Seconds()[name] = f;
  state.counters["wall_s"] = f.wall;
  state.counters["cpu_s"] = f.cpu;
}

BENCHMARK(BM_ReadAndSplit)->Arg(kUtf8)->Arg(kGbk)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)
    ->Arg(kUtf8)
    ->Arg(kGbk)
    ->Arg(kUtf16)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generate)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteHalf)->Iterations(3)->Unit(benchmark::kMillisecond);

void PrintSummary() {
  auto& s = Seconds();
  std::printf("\n%-22s %9s %9s %8s %10s %10s\n", "figure", "wall s", "cpu s", "budget",
              "ratio wall", "ratio cpu");
  auto line = [&](const std::string& name, double budget) {
    // A benchmark filtered out on the command line has no entry, and operator[] would insert a
    // zero one.
    if (!s.count(name)) return;
    const Figure& f = s[name];
    // A ratio of 1.00 or less is within budget: 0.4 s against 0.5 s prints 0.80.
    std::printf("%-22s %9.3f %9.3f %8.3f %10.2f %10.2f\n", name.c_str(), f.wall, f.cpu, budget,
                f.wall / budget, f.cpu / budget);
  };
  line("import utf8", 1.0);
  line("import gbk", 1.0);
  line("import utf16", 1.0);
  line("generate 1e6", 1.0);
  line("delete 5e5 of 1e6", 0.5);
  for (const char* enc : {"utf8", "gbk"}) {
    std::string imp = std::string("import ") + enc, base = std::string("read+split ") + enc;
    // UTF-16 is not in this loop because BM_ReadAndSplit has no run for it to compare with.
    if (!s.count(imp) || !s.count(base)) continue;
    std::printf("%-22s %9.2fx %8.2fx   budget 3.00x of read+split (%.3f s wall, %.3f s cpu)\n",
                (imp + " / read").c_str(), s[imp].wall / s[base].wall, s[imp].cpu / s[base].cpu,
                s[base].wall, s[base].cpu);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Has to follow the benchmark run, which fills the map it reads.
  PrintSummary();
  for (int e = 0; e < 3; ++e) std::remove(FilePath(e).c_str());
  return 0;
}

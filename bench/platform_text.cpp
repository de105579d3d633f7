// Cookie-text and XML helpers on large inputs: the cookie text grows with every response and a
// configuration's value texts can be large. Each benchmark reports its time per call against a
// budget (ratio < 1 is within budget). Times are the calling thread's CPU time, so a busy machine
// does not blur them.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

#include "platform/Cookies.h"
#include "platform/XmlDoc.h"

namespace {

using orvanta::MergeCookies;

// A steady clock over this thread's CPU time.
struct ThreadCpuClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ThreadCpuClock>;
  static constexpr bool is_steady = true;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(static_cast<rep>(t.tv_sec) * 1000000000 + t.tv_nsec));
  }
};

void ReportBudget(benchmark::State& state, double budgetMs, ThreadCpuClock::duration total) {
  const double ms = std::chrono::duration<double, std::milli>(total).count() /
                    static_cast<double>(state.iterations());
  state.counters["ms_per_call"] = ms;
  state.counters["budget_ms"] = budgetMs;
  state.counters["ratio"] = ms / budgetMs;
}

std::string Cookies(int count, const char* prefix) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(prefix) + std::to_string(i) + "=value; ";
  return text;
}

// Budget: a realistic session (40 cookies, 3 new) merged within 0.05 ms; the merge runs on every
// request.
void BM_MergeCookiesSession(benchmark::State& state) {
  const std::string older = Cookies(40, "c"), newer = "c1=new; n=1; c7=deleted";
  ThreadCpuClock::duration total{};
  for (auto _ : state) {
    std::string o = older, n = newer;
    auto start = ThreadCpuClock::now();
    benchmark::DoNotOptimize(MergeCookies(o, n));
    total += ThreadCpuClock::now() - start;
  }
  ReportBudget(state, 0.05, total);
}
BENCHMARK(BM_MergeCookiesSession)->Unit(benchmark::kMicrosecond);

// Scalability: 100,000 cookies merged with 50,000 new ones (linear: about 1 us per item) within
// 250 ms.
void BM_MergeCookies100k(benchmark::State& state) {
  const std::string older = Cookies(100000, "c"), newer = Cookies(50000, "n");
  ThreadCpuClock::duration total{};
  for (auto _ : state) {
    std::string o = older, n = newer;
    auto start = ThreadCpuClock::now();
    benchmark::DoNotOptimize(MergeCookies(o, n));
    total += ThreadCpuClock::now() - start;
  }
  ReportBudget(state, 250.0, total);
}
BENCHMARK(BM_MergeCookies100k)->Unit(benchmark::kMillisecond);

// Budget: collecting 5,000 Set-Cookie lines within 5 ms.
void BM_CollectSetCookies(benchmark::State& state) {
  std::string headers;
  for (int i = 0; i < 5000; ++i) headers += "Set-Cookie: c" + std::to_string(i) + "=v; path=/\r\n";
  ThreadCpuClock::duration total{};
  for (auto _ : state) {
    auto start = ThreadCpuClock::now();
    benchmark::DoNotOptimize(orvanta::CollectSetCookies(headers));
    total += ThreadCpuClock::now() - start;
  }
  ReportBudget(state, 5.0, total);
}
BENCHMARK(BM_CollectSetCookies)->Unit(benchmark::kMillisecond);

// Budget: a 10 MB page searched case-insensitively for a marker near its end within 50 ms.
void BM_TextBetweenLargePage(benchmark::State& state) {
  std::string page(10u << 20, 'a');
  page += "<input name=#_csrf_token# value=\"token\">";
  ThreadCpuClock::duration total{};
  for (auto _ : state) {
    auto start = ThreadCpuClock::now();
    benchmark::DoNotOptimize(orvanta::TextBetween(page, "VALUE=#引号", "#引号"));
    total += ThreadCpuClock::now() - start;
  }
  ReportBudget(state, 50.0, total);
}
BENCHMARK(BM_TextBetweenLargePage)->Unit(benchmark::kMillisecond);

// Budget: a 20,000-entry value text loaded, its children counted and read within 50 ms.
void BM_XmlLoadAndRead(benchmark::State& state) {
  std::string text = "<?xml version=\"1.0\" encoding=\"gbk\" ?>\r\n<data><tab>";
  for (int i = 0; i < 20000; ++i) {
    text += "<item name=\"n" + std::to_string(i) + "\" type=\"文本框\">标题文字 " +
            std::to_string(i) + "</item>";
  }
  text += "</tab></data>";
  ThreadCpuClock::duration total{};
  for (auto _ : state) {
    auto start = ThreadCpuClock::now();
    orvanta::XmlDoc doc;
    benchmark::DoNotOptimize(doc.LoadXml(text));
    benchmark::DoNotOptimize(doc.ChildCount("tab/"));
    benchmark::DoNotOptimize(doc.GetAttribute("tab/item[20000]", "@1"));
    total += ThreadCpuClock::now() - start;
  }
  ReportBudget(state, 50.0, total);
}
BENCHMARK(BM_XmlLoadAndRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

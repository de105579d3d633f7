// The publish journal at 1,000,000 entries (a year of a busy seller: one submission every 30 s,
// some in the same second) in a temporary dat.db, through JournalStore as the journal window
// uses it. Budgets:
//   BM_FirstPage           count + the newest 100 rows                      < 500 ms
//   BM_FilterText*         count + first page of a text filter             < 200 ms
//   BM_FilterOutcome*      count + first page of an outcome filter         < 200 ms
//   BM_DailyChart          30 local days of counts                         < 200 ms
//   BM_WriterAdd           JournalWriter::Add on the calling thread        < 1 ms
//   BM_LastOfTitle         a title's newest entry (the title list's tooltip) < 1 ms
//   BM_RecentSkip          "published in the last 30 days?" before a row    < 50 us
//   BM_RecentSkipRun       the same for a run of 100,000 rows, in total     < 5 s
// Also shown: a scroll jump to the middle (RowsAt) and a far page by cursor.
//
// The entries carry 512-byte answer excerpts; the excerpt table is never read by these queries,
// so its size does not change them. Wall times: on a shared machine they include other
// programs' turns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>

#include "journal/JournalStore.h"
#include "journal/JournalWriter.h"
#include "journal/RecentPublications.h"
#include "support/SerialPool.h"
#include "support/TempDir.h"

namespace {

using orvanta::JournalEntry;
using orvanta::JournalFilter;
using orvanta::JournalOutcome;
using orvanta::JournalStore;

constexpr int kEntries = 1'000'000;
constexpr std::int64_t kFirst = 1'700'000'000;
constexpr int kChina = 8 * 3600;

const char* const kWords[] = {"女装", "连衣裙", "夏季",   "新款", "韩版", "修身", "显瘦",
                              "雪纺", "长裙",   "纯棉",   "T恤",  "男士", "休闲", "衬衫",
                              "儿童", "外套",   "牛仔裤", "XL",   "加厚", "保暖"};
const char* const kReasons[] = {"标题含有违禁词，请修改后重新发布", "图片地址无效", "类目不存在",
                                "操作过于频繁，请稍后再试"};

JournalEntry EntryNumber(int i) {
  JournalEntry e;
  e.timeUtc = kFirst + static_cast<std::int64_t>(i) * 30 - (i % 11 == 0 ? 30 : 0);
  e.configuration = i % 3 == 0 ? "夏季促销" : "默认配置";
  e.account = "shop_seller01";
  e.rowNumber = i % 50000;
  std::uint32_t h = static_cast<std::uint32_t>(i) * 2654435761u;
  for (int w = 0; w < 8; ++w) {
    e.title += kWords[h % std::size(kWords)];
    h = h * 1103515245u + 12345u;
  }
  e.title += std::to_string(i);
  e.publishType = "普通发布";
  const int roll = static_cast<int>(h >> 8) % 100;
  e.outcome = roll < 90   ? JournalOutcome::kSucceeded
              : roll < 96 ? JournalOutcome::kFailed
              : roll < 99 ? JournalOutcome::kUncertain
                          : JournalOutcome::kConfirmedOnList;
  if (e.outcome == JournalOutcome::kFailed) e.reason = kReasons[i % std::size(kReasons)];
  e.httpStatus = e.outcome == JournalOutcome::kUncertain ? 0 : 200;
  e.elapsedMs = 300 + i % 2000;
  if (orvanta::IsSuccess(e.outcome)) e.offerId = std::to_string(600'000'000'000LL + i);
  e.answerExcerpt = std::string(512, 'a');
  return e;
}

struct BigJournal {
  BigJournal() {
    if (!orvanta::testing::BuildDemoDatabase(dir.Path())) std::abort();
    store = std::make_unique<JournalStore>(dir.File("dat.db"));
    const auto start = std::chrono::steady_clock::now();
    std::vector<JournalEntry> batch;
    for (int i = 0; i < kEntries; ++i) {
      batch.push_back(EntryNumber(i));
      if (batch.size() == 10000 || i + 1 == kEntries) {
        if (!store->Append(batch)) std::abort();
        batch.clear();
      }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "appended %d entries in batches of 10,000: %.1f s (%.0f per second)\n",
                 kEntries, seconds, kEntries / seconds);
  }
  orvanta::testing::TempDir dir;
  std::unique_ptr<JournalStore> store;
};

BigJournal& TheJournal() {
  static BigJournal journal;
  return journal;
}

JournalStore& Journal() {
  return *TheJournal().store;
}

std::string JournalPath() {
  return TheJournal().dir.File("dat.db");
}

void CountAndFirstPage(benchmark::State& state, JournalFilter filter) {
  JournalStore& store = Journal();
  std::int64_t count = 0;
  double countMs = 0;
  const std::optional<std::int64_t> from = filter.fromUtc;
  bool other = false;
  for (auto _ : state) {
    // The store keeps a text filter's matches while the filter stays the same: every round asks
    // with an equal filter written differently (an open start or the earliest time), so each
    // round searches anew, as a seller's next filter would.
    filter.fromUtc = from ? from : (other ? std::optional<std::int64_t>(0) : std::nullopt);
    other = !other;
    const auto start = std::chrono::steady_clock::now();
    count = store.Count(filter).Value();
    countMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    auto page = store.Page(filter, std::nullopt, 100).Value();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["matching"] = static_cast<double>(count);
  // Of the time above, the count's share.
  state.counters["count_ms"] = countMs / static_cast<double>(state.iterations());
}

void BM_FirstPage(benchmark::State& state) {
  CountAndFirstPage(state, {});
}

void BM_FilterTextChinese(benchmark::State& state) {
  CountAndFirstPage(state, {std::nullopt, std::nullopt, {}, "雪纺长裙"});
}

// ASCII letters: matched without regard to case.
void BM_FilterTextLatin(benchmark::State& state) {
  CountAndFirstPage(state, {std::nullopt, std::nullopt, {}, "xl加厚"});
}

// One entry in a million (a seller looking up an offer ID): its first page is the last row the
// search finds.
void BM_FilterTextOneOffer(benchmark::State& state) {
  CountAndFirstPage(state, {std::nullopt, std::nullopt, {}, "600000123456"});
}

// Matches every entry (the account): the most keys a filter keeps.
void BM_FilterTextEveryEntry(benchmark::State& state) {
  CountAndFirstPage(state, {std::nullopt, std::nullopt, {}, "seller01"});
}

void BM_FilterTextReason(benchmark::State& state) {
  CountAndFirstPage(state, {std::nullopt, std::nullopt, {}, "违禁"});
}

void BM_FilterOutcomeRare(benchmark::State& state) {
  CountAndFirstPage(
      state,
      {std::nullopt, std::nullopt, {JournalOutcome::kFailed, JournalOutcome::kUncertain}, ""});
}

void BM_FilterOutcomeCommon(benchmark::State& state) {
  CountAndFirstPage(state, {std::nullopt,
                            std::nullopt,
                            {JournalOutcome::kSucceeded, JournalOutcome::kConfirmedOnList},
                            ""});
}

void BM_FilterOutcomeAndText(benchmark::State& state) {
  CountAndFirstPage(state, {std::nullopt, std::nullopt, {JournalOutcome::kFailed}, "连衣裙"});
}

// The CSV export of a text filter (about 69,000 rows) to a file that keeps nothing: the rows of
// a text filter are read by their keys.
void BM_ExportTextChinese(benchmark::State& state) {
  JournalStore& store = Journal();
  std::ofstream out("/dev/null", std::ios::binary);
  for (auto _ : state) {
    if (!store.ExportCsv({std::nullopt, std::nullopt, {}, "雪纺长裙"}, out, kChina)) std::abort();
  }
}

void BM_DailyChart(benchmark::State& state) {
  JournalStore& store = Journal();
  const std::int64_t newest = kFirst + static_cast<std::int64_t>(kEntries) * 30;
  const std::int64_t today = (newest + kChina) / 86400;
  for (auto _ : state) {
    auto counts = store.DailyCounts(today - 29, 30, kChina).Value();
    benchmark::DoNotOptimize(counts.data());
  }
}

// A scroll jump to the middle; after the first the anchors are known.
void BM_RowsAtMiddle(benchmark::State& state) {
  JournalStore& store = Journal();
  std::int64_t at = kEntries / 2;
  for (auto _ : state) {
    auto rows = store.RowsAt({}, at, 100).Value();
    benchmark::DoNotOptimize(rows.data());
    at += 997;
  }
}

// Hovering failed rows: titles spread over the whole journal, each one index descent.
void BM_LastOfTitle(benchmark::State& state) {
  JournalStore& store = Journal();
  int i = 7;
  for (auto _ : state) {
    auto last = store.LastOfTitle(EntryNumber(i).title);
    if (!last.HasValue()) std::abort();
    benchmark::DoNotOptimize(last->id);
    i = (i + 104'729) % kEntries;
  }
}

// The check a run's worker makes before each row, on its own connection: titles spread over the
// whole journal, so some were published inside the 30 days (found), most long before (an index
// descent that finds nothing newer), and every fourth is a title the journal never saw.
void BM_RecentSkip(benchmark::State& state) {
  (void)Journal();
  orvanta::RecentPublications recent(JournalPath());
  const std::int64_t now = kFirst + static_cast<std::int64_t>(kEntries) * 30;
  int i = 7;
  int found = 0;
  for (auto _ : state) {
    const std::string title = i % 4 == 0 ? "新标题" + std::to_string(i) : EntryNumber(i).title;
    auto skip = orvanta::RecentSkipFor(recent, "shop_seller01", title, 30, now, kChina);
    if (skip.IsFailed()) std::abort();
    found += skip->empty() ? 0 : 1;
    i = (i + 104'729) % kEntries;
  }
  state.counters["found"] = found;
}

// A run of 100,000 rows: the newest 100,000 titles (about 35 days, most of them inside the 30
// days, so most checks find their title), checked one after another; the time of all of them.
void BM_RecentSkipRun(benchmark::State& state) {
  (void)Journal();
  orvanta::RecentPublications recent(JournalPath());
  const std::int64_t now = kFirst + static_cast<std::int64_t>(kEntries) * 30;
  std::vector<std::string> titles;
  for (int i = kEntries - 100'000; i < kEntries; ++i) titles.push_back(EntryNumber(i).title);
  int found = 0;
  for (auto _ : state) {
    found = 0;
    for (const std::string& title : titles) {
      auto skip = orvanta::RecentSkipFor(recent, "shop_seller01", title, 30, now, kChina);
      if (skip.IsFailed()) std::abort();
      found += skip->empty() ? 0 : 1;
    }
  }
  state.counters["found"] = found;
}

void BM_PageByCursorFarDown(benchmark::State& state) {
  JournalStore& store = Journal();
  const orvanta::JournalCursor cursor{kFirst + 30 * 100'000, kEntries};
  for (auto _ : state) {
    auto rows = store.Page({}, cursor, 100).Value();
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_WriterAdd(benchmark::State& state) {
  orvanta::testing::TempDir dir;
  if (!orvanta::testing::BuildDemoDatabase(dir.Path())) std::abort();
  JournalStore store(dir.File("dat.db"));
  orvanta::testing::SerialPool pool;
  orvanta::JournalWriter writer(
      store, [&pool](std::function<void()> task) { pool.Post(std::move(task)); }, nullptr);
  JournalEntry entry = EntryNumber(7);
  entry.answerExcerpt = std::string(orvanta::kAnswerExcerptBytes, 'a');
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    writer.Add(entry);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  // On a loaded machine the slowest Add also shows the scheduler taking the core away.
  std::sort(micros.begin(), micros.end());
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["p999_us"] = micros[micros.size() * 999 / 1000];
  state.counters["slowest_us"] = micros.back();
  (void)writer.Flush();
}

BENCHMARK(BM_FirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterTextChinese)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterTextLatin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterTextOneOffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterTextEveryEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterTextReason)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOutcomeRare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOutcomeCommon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterOutcomeAndText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTextChinese)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyChart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsAtMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageByCursorFarDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastOfTitle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecentSkip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecentSkipRun)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WriterAdd)->Unit(benchmark::kMicrosecond)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();

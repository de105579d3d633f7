// The daily cap's count at 1,000,000 journal entries: how many of one account's submissions of
// one local day succeeded (JournalStore::SuccessesOfAccount), read once per account at a run's
// start on a worker. The journal spans a year of two accounts sharing the file, one submission
// every 30 s (2,880 a day, 90% successes). Budget: < 50 ms (a start waits for it before its
// first row); shown for a day in the middle and for the newest day.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "journal/JournalStore.h"
#include "support/TempDir.h"

namespace {

using orvanta::JournalEntry;
using orvanta::JournalOutcome;
using orvanta::JournalStore;

constexpr int kEntries = 1'000'000;
constexpr std::int64_t kFirst = 1'700'000'000;
constexpr std::int64_t kDay = 86400;

struct BigJournal {
  BigJournal() {
    if (!orvanta::testing::BuildDemoDatabase(dir.Path())) std::abort();
    store = std::make_unique<JournalStore>(dir.File("dat.db"));
    const auto start = std::chrono::steady_clock::now();
    std::vector<JournalEntry> batch;
    for (int i = 0; i < kEntries; ++i) {
      JournalEntry e;
      e.timeUtc = kFirst + static_cast<std::int64_t>(i) * 30;
      e.account = i % 4 == 0 ? "second_shop" : "shop_seller01";
      e.title = "连衣裙夏季新款韩版修身显瘦雪纺长裙" + std::to_string(i);
      e.outcome = i % 10 == 0 ? JournalOutcome::kFailed : JournalOutcome::kSucceeded;
      e.answerExcerpt = std::string(512, 'a');
      batch.push_back(std::move(e));
      if (batch.size() == 10000 || i + 1 == kEntries) {
        if (!store->Append(batch)) std::abort();
        batch.clear();
      }
    }
    std::fprintf(stderr, "appended %d entries: %.1f s\n", kEntries,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  orvanta::testing::TempDir dir;
  std::unique_ptr<JournalStore> store;
};

JournalStore& Journal() {
  static BigJournal journal;
  return *journal.store;
}

void CountDay(benchmark::State& state, std::int64_t dayStart) {
  JournalStore& store = Journal();
  int count = 0;
  for (auto _ : state) {
    count = store.SuccessesOfAccount("shop_seller01", dayStart, dayStart + kDay).Value();
    benchmark::DoNotOptimize(count);
  }
  state.counters["successes"] = count;
}

void BM_DailySuccessesMiddleDay(benchmark::State& state) {
  CountDay(state, kFirst + 173 * kDay);
}

void BM_DailySuccessesNewestDay(benchmark::State& state) {
  CountDay(state, kFirst + (static_cast<std::int64_t>(kEntries) * 30 / kDay) * kDay);
}

}  // namespace

BENCHMARK(BM_DailySuccessesMiddleDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailySuccessesNewestDay)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

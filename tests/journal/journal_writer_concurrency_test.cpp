// Workers of a run add their entries at the same time while a pool drains them: every entry is
// written exactly once, and each worker's entries keep their order.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "journal/JournalStore.h"
#include "journal/JournalWriter.h"
#include "support/SerialPool.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

TEST(JournalWriterConcurrency, ManyWorkersLoseAndRepeatNothing) {
  testing::TempDir dir;
  ASSERT_TRUE(testing::BuildDemoDatabase(dir.Path()));
  JournalStore store(dir.File("dat.db"));
  constexpr int kThreads = 8;
  constexpr int kEach = 400;
  {
    orvanta::testing::SerialPool pool;
    JournalWriter writer(
        store, [&pool](std::function<void()> task) { pool.Post(std::move(task)); },
        [](const DbError& error, size_t) { ADD_FAILURE() << error.message; });
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
      workers.emplace_back([&writer, t] {
        for (int i = 0; i < kEach; ++i) {
          JournalEntry e;
          e.timeUtc = 1'700'000'000;
          e.account = std::to_string(t);
          e.rowNumber = i;
          e.outcome = JournalOutcome::kSucceeded;
          writer.Add(e);
        }
      });
    }
    // The window reads while the run writes.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(store.Count({}).HasValue());
    for (std::thread& w : workers) w.join();
    EXPECT_TRUE(writer.Flush());
  }
  ASSERT_EQ(store.Count({}).Value(), kThreads * kEach);
  // Oldest first: each worker's row numbers must come 0, 1, 2, ... without a gap or a repeat.
  std::map<std::string, long> next;
  std::vector<JournalRow> rows = store.Page({}, std::nullopt, kThreads * kEach).Value();
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    long& expected = next[r->entry.account];
    ASSERT_EQ(r->entry.rowNumber, expected) << "worker " << r->entry.account;
    ++expected;
  }
  EXPECT_EQ(next.size(), static_cast<size_t>(kThreads));
}

}  // namespace
}  // namespace orvanta

// The journal writer: Add only queues and asks for one drain at a time; a write that fails keeps
// every entry, in order, and says so; the next drain or Flush writes them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "journal/JournalStore.h"
#include "journal/JournalWriter.h"
#include "support/RawSql.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using testing::TempDir;

JournalEntry Numbered(int n) {
  JournalEntry e;
  e.timeUtc = 1'700'000'000;
  e.title = "标题" + std::to_string(n);
  e.outcome = JournalOutcome::kSucceeded;
  return e;
}

// A scheduler that only collects the drains, so the test decides when they run.
struct HeldDrains {
  JournalWriter::Scheduler Scheduler() {
    return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
  }
  void RunAll() {
    std::vector<std::function<void()>> now;
    now.swap(tasks);
    for (auto& task : now) task();
  }
  std::vector<std::function<void()>> tasks;
};

std::vector<std::string> TitlesOldestFirst(JournalStore& store) {
  std::vector<std::string> titles;
  for (const JournalRow& r : store.Page({}, std::nullopt, 1000).Value())
    titles.insert(titles.begin(), r.entry.title);
  return titles;
}

TEST(JournalWriter, AFailedWriteKeepsEveryEntryInOrderAndReportsIt) {
  TempDir dir;
  ASSERT_TRUE(testing::BuildDemoDatabase(dir.Path()));
  const std::string path = dir.File("dat.db");
  JournalStore store(path);
  ASSERT_TRUE(testing::ExecuteSql(path,
                                  "CREATE TRIGGER 写入失败 BEFORE INSERT ON 发布记录表 BEGIN"
                                  " SELECT RAISE(FAIL, 'disk says no'); END"));
  HeldDrains drains;
  std::vector<std::pair<std::string, size_t>> reports;
  JournalWriter writer(store, drains.Scheduler(), [&](const DbError& error, size_t waiting) {
    reports.push_back({error.message, waiting});
  });

  for (int i = 0; i < 3; ++i) writer.Add(Numbered(i));
  EXPECT_EQ(drains.tasks.size(), 1u) << "one drain for entries that came while one was pending";
  drains.RunAll();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].first.find("disk says no"), std::string::npos);
  EXPECT_EQ(reports[0].second, 3u);
  EXPECT_EQ(writer.Pending(), 3u);
  EXPECT_EQ(store.Count({}).Value(), 0);

  // The next entry asks for the next drain, which tries them all again.
  writer.Add(Numbered(3));
  ASSERT_EQ(drains.tasks.size(), 1u);
  drains.RunAll();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].second, 4u);

  ASSERT_TRUE(testing::ExecuteSql(path, "DROP TRIGGER 写入失败"));
  writer.Add(Numbered(4));
  EXPECT_TRUE(writer.Flush());
  EXPECT_EQ(writer.Pending(), 0u);
  EXPECT_EQ(TitlesOldestFirst(store),
            (std::vector<std::string>{"标题0", "标题1", "标题2", "标题3", "标题4"}));
  drains.RunAll();  // the drain asked for by the last Add finds nothing left
  EXPECT_EQ(store.Count({}).Value(), 5);
  EXPECT_EQ(reports.size(), 2u);
}

TEST(JournalWriter, WhatIsLeftIsWrittenAtTheEndAndALateDrainDoesNothing) {
  TempDir dir;
  ASSERT_TRUE(testing::BuildDemoDatabase(dir.Path()));
  JournalStore store(dir.File("dat.db"));
  HeldDrains drains;
  {
    JournalWriter writer(store, drains.Scheduler(), nullptr);
    std::function<void(const JournalEntry&)> sink = writer.Sink();
    sink(Numbered(1));
    sink(Numbered(2));
  }
  EXPECT_EQ(TitlesOldestFirst(store), (std::vector<std::string>{"标题1", "标题2"}));
  drains.RunAll();  // the pool ran the drain after the run was over
  EXPECT_EQ(store.Count({}).Value(), 2);
}

}  // namespace
}  // namespace orvanta

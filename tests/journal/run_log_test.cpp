// The log of the runs: events come back whole and newest first in the order they were written
// (whatever their clock said), the log keeps a bounded number, the journal's clear takes it
// along, and a missing or newer file never reads as an empty log or gets written.
#include <gtest/gtest.h>

#include "config/ConfigSchema.h"
#include "journal/JournalStore.h"
#include "journal/RunLog.h"
#include "support/RawSql.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using testing::TempDir;
using K = RunEventKind;

RunEvent Event(std::int64_t time, K kind, std::string text) {
  return {time, "默认配置", "shop01", kind, std::move(text)};
}

struct Log {
  Log() {
    EXPECT_TRUE(testing::BuildDemoDatabase(dir.Path()));
    store.emplace(dir.File("dat.db"));
  }
  std::vector<std::string> Texts(size_t limit = 100) {
    std::vector<std::string> texts;
    for (const RunLogRow& row : store->Newest(limit).Value()) texts.push_back(row.text);
    return texts;
  }
  TempDir dir;
  std::optional<RunLogStore> store;
};

TEST(RunLog, EventsComeBackWholeNewestFirstInTheOrderWritten) {
  Log log;
  EXPECT_TRUE(log.store->Newest(10).Value().empty());
  // The second batch's clock was set back: the order of writing still wins.
  ASSERT_TRUE(log.store->Append(std::vector{Event(2000, K::kStarted, "开始发布"),
                                            Event(2001, K::kPaused, "发布已暂停：登录已失效")}));
  ASSERT_TRUE(log.store->Append(std::vector{Event(1000, K::kResumed, "继续发布"),
                                            Event(1001, K::kEnded, "发布结束：成功 3，失败 0，跳过 0"),
                                            Event(1002, K::kNoticeFailed, "钉钉：无法连接或没有回答")}));
  const std::vector<RunLogRow> rows = log.store->Newest(10).Value();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], (RunLogRow{rows[0].id, 1002, "默认配置", "shop01", "通知失败",
                                "钉钉：无法连接或没有回答"}));
  std::vector<std::string> kinds;
  for (const RunLogRow& row : rows) kinds.push_back(row.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"通知失败", "结束", "继续", "暂停", "开始"}));
  EXPECT_EQ(log.Texts(2), (std::vector<std::string>{"钉钉：无法连接或没有回答",
                                                    "发布结束：成功 3，失败 0，跳过 0"}));
  EXPECT_EQ(RunEventKindText(K::kCoolDownOver), "冷却结束");
}

TEST(RunLog, KeepsTheNewestEventsAndCutsLongTextsWhole) {
  Log log;
  std::vector<RunEvent> events;
  for (std::int64_t i = 0; i < RunLogStore::kKeptEvents + 5; ++i)
    events.push_back(Event(i, K::kStarted, std::to_string(i)));
  ASSERT_TRUE(log.store->Append(events));
  // One more batch after the cut: the count stays at the bound.
  ASSERT_TRUE(log.store->Append(std::vector{Event(0, K::kEnded, std::string(5000, 'x') + "尾")}));
  const std::string path = log.dir.File("dat.db");
  EXPECT_EQ(testing::QueryNumber(path, "SELECT count(*) FROM 运行日志表"), RunLogStore::kKeptEvents);
  EXPECT_EQ(testing::QueryNumber(path, "SELECT min(CAST(内容 AS INTEGER)) FROM 运行日志表 WHERE 事件 = '开始'"),
            6);
  const std::string cut = log.Texts(1).front();
  EXPECT_EQ(cut.size(), kAnswerExcerptBytes);
  EXPECT_EQ(cut, std::string(kAnswerExcerptBytes, 'x'));
}

TEST(RunLog, TheJournalsClearTakesTheLogAlong) {
  Log log;
  ASSERT_TRUE(log.store->Append(std::vector{Event(1, K::kStarted, "开始发布")}));
  JournalStore journal(log.dir.File("dat.db"));
  ASSERT_TRUE(journal.Clear());
  EXPECT_TRUE(log.store->Newest(10).Value().empty());
  ASSERT_TRUE(log.store->Append(std::vector{Event(2, K::kStarted, "再次开始")}));
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"再次开始"});
}

TEST(RunLog, AMissingOrNewerFileIsNeverAnEmptyLogNorWritten) {
  TempDir empty;
  RunLogStore missing(empty.File("dat.db"));
  EXPECT_TRUE(missing.Newest(10).IsFailed());
  EXPECT_FALSE(missing.Append(std::vector{Event(1, K::kStarted, "开始发布")}));

  Log log;
  ASSERT_TRUE(log.store->Append(std::vector{Event(1, K::kStarted, "开始发布")}));
  const std::string path = log.dir.File("dat.db");
  ASSERT_TRUE(Database::Open(path, Database::Access::kReadWrite)
                  .Value()
                  .SetUserVersion(ConfigSchemaVersion() + 1));
  const std::string before = testing::ReadFileBytes(path);
  RunLogStore newer(path);
  EXPECT_EQ(newer.Newest(10).Value().size(), 1u);
  const DbStatus refused = newer.Append(std::vector{Event(2, K::kEnded, "发布结束")});
  EXPECT_EQ(refused.Error().code, DbError::kRefused);
  EXPECT_EQ(testing::ReadFileBytes(path), before);
}

}  // namespace
}  // namespace orvanta

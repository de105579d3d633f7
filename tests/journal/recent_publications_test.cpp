// "Published lately?": a run's check before each row finds the account's newest success of the
// same title (trimmed of blanks and full-width spaces) inside the days asked for, and nothing
// else; the row's status names the date and the offer ID; a journal that cannot be read is a
// failure, never "not published".
#include <gtest/gtest.h>

#include "config/ConfigSchema.h"
#include "config/ConfigStore.h"
#include "journal/JournalStore.h"
#include "journal/RecentPublications.h"
#include "platform/Migrations.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using testing::TempDir;
using O = JournalOutcome;

constexpr std::int64_t kNow = 1'700'000'000;  // 2023-11-14 22:13:20 UTC, 11-15 06:13 in China
constexpr std::int64_t kDay = 86400;
constexpr int kChina = 8 * 3600;

JournalEntry Entry(std::int64_t time, O outcome, std::string title, std::string offerId = "",
                   std::string account = "shop01") {
  JournalEntry e;
  e.timeUtc = time;
  e.account = std::move(account);
  e.title = std::move(title);
  e.outcome = outcome;
  e.offerId = std::move(offerId);
  return e;
}

struct Journal {
  Journal() {
    EXPECT_TRUE(testing::BuildDemoDatabase(dir.Path()));
    store.emplace(dir.File("dat.db"));
    recent.emplace(dir.File("dat.db"));
  }
  void Add(std::vector<JournalEntry> entries) { ASSERT_TRUE(store->Append(entries)); }
  // The status the run writes, "" to post; "<failed>" when the check failed.
  std::string Check(std::string_view title, int days = 30, std::string_view account = "shop01") {
    DbResult<std::string> r = RecentSkipFor(*recent, account, title, days, kNow, kChina);
    return r.IsFailed() ? "<failed>" : r.Value();
  }
  TempDir dir;
  std::optional<JournalStore> store;
  std::optional<RecentPublications> recent;
};

TEST(RecentPublications, OnlyThisAccountsSuccessesOfTheTrimmedTitleInsideTheDaysCount) {
  Journal j;
  j.Add({
      Entry(kNow - 2 * kDay, O::kSucceeded, "\xE3\x80\x80不锈钢保温杯 \t", "6100001"),
      Entry(kNow - kDay, O::kFailed, "不锈钢保温杯"),  // later, but no success
      Entry(kNow - 3 * kDay, O::kConfirmedOnList, "儿童书包", "6100002"),
      Entry(kNow - kDay, O::kSucceeded, "儿童书包", "", "shop02"),  // another account's
      Entry(kNow - 31 * kDay, O::kSucceeded, "陶瓷茶具", "6100003"),
      Entry(kNow - 10 * kDay, O::kSucceeded, "纯棉T恤", "6100004"),
      Entry(kNow - 5 * kDay, O::kSucceeded, "纯棉T恤", "6100005"),
      Entry(kNow - kDay, O::kUncertain, "真丝围巾"),
      Entry(kNow - kDay, O::kUnfinished, "真丝围巾"),
      Entry(kNow - kDay, O::kSkipped, "真丝围巾"),
  });
  struct Case {
    std::string title;
    int days;
    std::string status;
  };
  const Case cases[] = {
      // Trimmed on both sides: the journal's full-width space and tab, the row's blanks.
      {"不锈钢保温杯", 30, "已跳过：30天内已发布（2023-11-13，6100001）"},
      {" 不锈钢保温杯\xE3\x80\x80", 30, "已跳过：30天内已发布（2023-11-13，6100001）"},
      {"不锈钢 保温杯", 30, ""},  // a blank inside is part of the title
      {"不锈钢保温", 30, ""},      // the whole title, not a part
      {"儿童书包", 30, "已跳过：30天内已发布（2023-11-12，6100002）"},  // 核对后成功 counts
      {"陶瓷茶具", 30, ""},   // 31 days ago
      {"陶瓷茶具", 31, "已跳过：31天内已发布（2023-10-15，6100003）"},
      {"纯棉T恤", 30, "已跳过：30天内已发布（2023-11-10，6100005）"},  // the newest success
      {"纯棉t恤", 30, ""},    // letters keep their case
      {"真丝围巾", 30, ""},   // neither 不确定, 未完成 nor 已跳过 is a publication
      {"　 ", 30, ""},        // blank: nothing to compare
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + " / " + std::to_string(c.days));
    EXPECT_EQ(j.Check(c.title, c.days), c.status);
  }
  EXPECT_EQ(j.Check("儿童书包", 30, "shop02"), "已跳过：30天内已发布（2023-11-14）");  // no ID
  EXPECT_EQ(j.Check("儿童书包", 30, "shop03"), "");
}

TEST(RecentPublications, SeesEntriesWrittenAfterItsFirstReadAndAClear) {
  Journal j;
  EXPECT_EQ(j.Check("羊毛围巾"), "");
  j.Add({Entry(kNow - 60, O::kSucceeded, "羊毛围巾", "6100009")});
  EXPECT_EQ(j.Check("羊毛围巾"), "已跳过：30天内已发布（2023-11-15，6100009）");
  // The seller's way to post it again: clear its entries.
  ASSERT_TRUE(j.store->Clear());
  EXPECT_EQ(j.Check("羊毛围巾"), "");
}

TEST(RecentPublications, AJournalThatCannotBeReadIsAFailureNotAnAnswer) {
  TempDir dir;
  RecentPublications missing(dir.File("dat.db"));
  EXPECT_TRUE(RecentSkipFor(missing, "shop01", "保温杯", 30, kNow, kChina).IsFailed());

  // A file from before the index: the check refuses to scan; the start's upgrade brings it.
  ASSERT_TRUE(testing::BuildLandedDatabase(dir.Path()));
  const auto steps = ConfigMigrations();
  size_t before = 0;
  while (before < steps.size() && steps[before].what != std::string_view("发布记录表_成功标题索引"))
    ++before;
  ASSERT_LT(before, steps.size());
  {
    Database db = Database::Open(dir.File("dat.db"), Database::Access::kReadWrite).Value();
    ASSERT_EQ(Migrate(db, steps.first(before)).outcome,
              MigrationReport::Outcome::kMigrated);
    JournalStore store(dir.File("dat.db"));
    ASSERT_TRUE(store.Append(std::vector{Entry(kNow - 60, O::kSucceeded, "保温杯", "61")}));
    RecentPublications older(dir.File("dat.db"));
    EXPECT_TRUE(RecentSkipFor(older, "shop01", "保温杯", 30, kNow, kChina).IsFailed());
  }
  ASSERT_EQ(ConfigStore(dir.Path()).Open().outcome, ConfigOpenReport::Outcome::kReady);
  RecentPublications upgraded(dir.File("dat.db"));
  EXPECT_EQ(RecentSkipFor(upgraded, "shop01", "保温杯", 30, kNow, kChina).Value(),
            "已跳过：30天内已发布（2023-11-15，61）");
}

}  // namespace
}  // namespace orvanta

// What the journal window sends again: this account's failures whose title no later success of
// the same account settled, each title once, oldest first; other accounts' entries refused and
// other outcomes left alone, all counted; chosen by positions of the window's filter or as every
// failure of it.
#include <gtest/gtest.h>

#include "journal/JournalStore.h"
#include "journal/ResendPlan.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using O = JournalOutcome;
constexpr std::int64_t kBase = 1'700'000'000;

JournalEntry Make(std::int64_t time, O outcome, std::string title, std::string account = "shop01") {
  JournalEntry e;
  e.timeUtc = kBase + time;
  e.configuration = "默认配置";
  e.account = std::move(account);
  e.title = std::move(title);
  e.outcome = outcome;
  return e;
}

struct Journal {
  Journal() {
    EXPECT_TRUE(testing::BuildDemoDatabase(dir.Path()));
    store.emplace(dir.File("dat.db"));
    // The window shows them newest first: position 0 is the entry at 9, position 9 the one at 0.
    const std::vector<JournalEntry> entries = {
        Make(1, O::kFailed, "早败后成"),    Make(2, O::kFailed, "一直失败"),
        Make(3, O::kSucceeded, "先成后败"), Make(4, O::kFailed, "别人的", "shop02"),
        Make(5, O::kSucceeded, "早败后成"), Make(6, O::kUncertain, "不确定的"),
        Make(7, O::kFailed, "先成后败"),    Make(8, O::kUnfinished, "一直失败"),
        Make(9, O::kFailed, "别人成功过"),  Make(0, O::kSucceeded, "别人成功过", "shop02"),
    };
    EXPECT_TRUE(store->Append(entries));
  }
  ResendPlan Plan(ResendChoice choice) {
    auto plan = PlanResend(*store, choice, "shop01", {});
    EXPECT_TRUE(plan.HasValue());
    return plan.HasValue() ? plan.Value() : ResendPlan{};
  }
  testing::TempDir dir;
  std::optional<JournalStore> store;
};

TEST(ResendPlan, EveryFailureOfTheFilterLessThoseSettledAndOtherAccounts) {
  Journal j;
  const ResendPlan all = j.Plan({});
  EXPECT_EQ(all.titles, (std::vector<std::string>{"先成后败", "一直失败", "别人成功过"}));
  EXPECT_EQ(all.succeededLater, 1u);
  EXPECT_EQ(all.otherAccount, 1u);
  EXPECT_EQ(all.otherAccountName, "shop02");
  EXPECT_EQ(all.notFailures, 0u);  // the filter was narrowed to failures
  EXPECT_EQ(all.entries, 6u);

  // A filter of successes holds no failure; one of 未完成 only that.
  EXPECT_TRUE(j.Plan({JournalFilter{{}, {}, {O::kSucceeded}, {}}, {}}).titles.empty());
  EXPECT_EQ(j.Plan({JournalFilter{{}, {}, {O::kUnfinished}, {}}, {}}).titles,
            std::vector<std::string>{"一直失败"});
}

TEST(ResendPlan, SelectedPositionsCountWhatTheyHold) {
  Journal j;
  // 2: 先成后败 failed after its success; 3 不确定 and 4 a success; 5 another account's; 8 the
  // failure of 早败后成 that its success settled. Positions past the end read nothing.
  const ResendPlan some = j.Plan({JournalFilter{}, {{2, 5}, {8, 8}, {40, 50}}});
  EXPECT_EQ(some.titles, std::vector<std::string>{"先成后败"});
  EXPECT_EQ(some.notFailures, 2u);
  EXPECT_EQ(some.otherAccount, 1u);
  EXPECT_EQ(some.succeededLater, 1u);
  EXPECT_EQ(some.entries, 5u);
}

TEST(ResendPlan, AJournalThatCannotBeReadFailsAndIsNotEmpty) {
  testing::TempDir dir;
  JournalStore missing(dir.File("none.db"));
  EXPECT_TRUE(PlanResend(missing, {}, "shop01", {}).IsFailed());
  EXPECT_TRUE(PlanResend(missing, {JournalFilter{}, {{0, 3}}}, "shop01", {}).IsFailed());
}

}  // namespace
}  // namespace orvanta

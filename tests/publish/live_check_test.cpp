// The live check: journal successes against the seller's offer list.
#include <gtest/gtest.h>

#include "publish/LiveCheck.h"

namespace orvanta {
namespace {

JournalEntry Entry(JournalOutcome outcome, std::string id, std::string title, std::int64_t at) {
  JournalEntry entry;
  entry.outcome = outcome;
  entry.offerId = std::move(id);
  entry.title = std::move(title);
  entry.timeUtc = at;
  return entry;
}

TEST(LiveCheck, EntriesAreMatchedByTheirOfferIdElseOneListedOfferPerTitle) {
  const std::vector<ParsedOffer> offers = {
      // newest first, as the list shows them
      {"103", "螺丝 M6", "1970-01-01"},
      {"102", "螺丝 M6", "1970-01-01"},
      {"101", "旧标题", "1970-01-01"},
      {"100", "胶水 &amp; 密封胶", "1970-01-01"},
      {"099", "已认领标题", "1970-01-01"},
      {" 098 ", "宽的   标题", "1970-01-01"},
      {"102", "螺丝 M6", "1970-01-01"},  // a later page repeats an offer
      {"", "", ""},                      // a row the parser could not read
  };
  using O = JournalOutcome;
  const std::vector<JournalEntry> entries = {
      Entry(O::kSucceeded, "101", "改过的标题", 10),        // 0: the ID decides, not the title
      Entry(O::kSucceeded, "999", "螺丝 M6", 10),           // 1: its ID is gone: not another offer
      Entry(O::kSucceeded, "", "螺丝 M6", 100),             // 2: older: the older offer
      Entry(O::kSucceeded, "", "螺丝 M6", 200),             // 3: newest: the newest offer
      Entry(O::kSucceeded, "", "螺丝 M6", 50),              // 4: two offers for three entries
      Entry(O::kFailed, "", "胶水 & 密封胶", 10),           // 5: not a success: not checked
      Entry(O::kConfirmedOnList, "", "胶水 & 密封胶", 10),  // 6: entities as the page shows them
      Entry(O::kSucceeded, "099", "已认领标题", 10),        // 7
      Entry(O::kSucceeded, "", "已认领标题", 20),           // 8: that offer is entry 7's
      Entry(O::kUncertain, "", "宽的 标题", 10),            // 9: not a success
      Entry(O::kSucceeded, "098", "", 10),                  // 10: blanks around the list's ID
      Entry(O::kSucceeded, "", " 宽的 标题 ", 10),          // 11: 098 is entry 10's
      Entry(O::kSucceeded, "", "", 10),                     // 12: no title, no ID
  };
  struct Want {
    size_t entry;
    LiveState state;
    const char* id;
  };
  const Want want[] = {
      {0, LiveState::kOnline, "101"},  {1, LiveState::kNotFound, ""},
      {2, LiveState::kOnline, "102"},  {3, LiveState::kOnline, "103"},
      {4, LiveState::kNotFound, ""},   {6, LiveState::kOnline, "100"},
      {7, LiveState::kOnline, "099"},  {8, LiveState::kNotFound, ""},
      {10, LiveState::kOnline, "098"}, {11, LiveState::kNotFound, ""},
      {12, LiveState::kNotFound, ""},
  };
  const LiveCheckResult result = CheckLive(entries, offers);
  ASSERT_EQ(result.marks.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].entry);
    EXPECT_EQ(result.marks[i].entry, want[i].entry);
    EXPECT_EQ(result.marks[i].state, want[i].state);
    EXPECT_EQ(result.marks[i].offerId, want[i].id);
  }
  EXPECT_EQ(LiveCheckSummary(result), "已上线 6 / 未找到 5");
  EXPECT_STREQ(LiveStateText(result.marks[0].state), "已上线");
  EXPECT_STREQ(LiveStateText(result.marks[1].state), "未找到");
}

TEST(LiveCheck, TitlesOfOneSecondPairNewestLastAndBlanksAreReadAsThePageShowsThem) {
  const std::vector<ParsedOffer> offers = {{"2", "双  空格\t标题", "1970-01-01"},
                                           {"1", "双 空格 标题", "1970-01-01 08:00"}};
  const std::vector<JournalEntry> entries = {
      Entry(JournalOutcome::kSucceeded, "", "双 空格 标题", 7),
      Entry(JournalOutcome::kSucceeded, "", "双 空格 标题", 7),
  };
  const LiveCheckResult result = CheckLive(entries, offers);
  ASSERT_EQ(result.marks.size(), 2u);
  EXPECT_EQ(result.marks[0].offerId, "1");
  EXPECT_EQ(result.marks[1].offerId, "2");
  EXPECT_EQ(LiveCheckSummary(CheckLive(entries, {})), "已上线 0 / 未找到 2");
}

// Last month's offer of the same title is another publication: only an offer listed on or after
// the entry's local day is its, and each offer serves one entry.
TEST(LiveCheck, ATitleMatchesOnlyOffersListedOnOrAfterTheEntrysDay) {
  constexpr std::int64_t kDay = 86400;
  constexpr int kChina = 8 * 3600;
  const std::int64_t jan10 = 20463 * kDay;  // 2026-01-10 00:00 UTC, 08:00 in China
  const std::vector<ParsedOffer> offers = {
      {"5", "胶水", "2026-01-11 09:30"},  // newest
      {"4", "胶水", "2026/01/10"},
      {"3", "胶水", "2025-12-10"},  // last month's
      {"2", "胶水", "更新于昨天"},  // a date that cannot be read
      {"1", "螺丝", "2026年1月9日"},
  };
  using O = JournalOutcome;
  const std::vector<JournalEntry> entries = {
      Entry(O::kSucceeded, "", "胶水", jan10 + 3600),         // 0: Jan 10: takes 5
      Entry(O::kSucceeded, "", "胶水", jan10 + 7200),         // 1: Jan 10, newer: takes 5 first
      Entry(O::kSucceeded, "", "胶水", jan10 - 20 * kDay),   // 2: Dec 21: 3 is older still
      Entry(O::kSucceeded, "", "螺丝", jan10 - 4 * 3600),  // 3: 20:00 UTC Jan 9 = Jan 10 in China
      Entry(O::kSucceeded, "", "胶水", jan10 - 40 * kDay),   // 4: Dec 1: 3 is listed after it
  };
  const LiveCheckResult result = CheckLive(entries, offers, kChina);
  ASSERT_EQ(result.marks.size(), 5u);
  const char* want[] = {"4", "5", "", "", "3"};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(result.marks[i].offerId, want[i]);
    EXPECT_EQ(result.marks[i].state, *want[i] ? LiveState::kOnline : LiveState::kNotFound);
  }
  // The same entry in UTC is of Jan 9, the day 螺丝 is listed.
  EXPECT_EQ(CheckLive({entries[3]}, offers, 0).marks[0].offerId, "1");

  EXPECT_EQ(ListedDay("1970-01-02"), 1);
  EXPECT_EQ(ListedDay(" 2026-1-10 "), 20463);
  for (const char* bad : {"", "2026-02-30", "26-01-10", "2026-01-100", "2026-13-01", "abc"}) {
    EXPECT_EQ(ListedDay(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace orvanta

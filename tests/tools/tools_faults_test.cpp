// The offer tools against a marketplace, portal and search engine that fail: an error page, a
// slow answer, an answer cut off, random bytes. Each run ends with its closing status, every row
// with its failure text, and nothing waits past its time-out.
#include <gtest/gtest.h>

#include <chrono>

#include "tools/InclusionQuery.h"
#include "tools/OfferActions.h"
#include "tools/tools_demo.h"

namespace orvanta {
namespace {

using Clock = std::chrono::steady_clock;

struct FaultCase {
  const char* name;
  demo::Fault fault;
  bool answers;  // the real answer still comes (only later)
};

const FaultCase kFaults[] = {
    {"error page", {demo::Fault::Fail500}, false},
    {"slow answer", {demo::Fault::Slow, 400}, true},
    {"answer cut off", {demo::Fault::CutOff}, false},
    {"random bytes", {demo::Fault::Garbage}, false},
};

TEST(ToolsFaults, CollectionEndsAndKeepsOnlyWhatCame) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.name);
    testing::ToolsDemo demo;
    demo.LogIn();
    demo.market.SetFault("/offer/manage.htm", c.fault);
    OfferList list;
    std::atomic<bool> stop{false};
    const auto start = Clock::now();
    EXPECT_EQ(CollectOffers(demo.Context(), list, "1", "2", stop), CollectOutcome::kFinished);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(list.RowCount(), c.answers ? 40u : 0u);
    EXPECT_EQ(demo.Statuses().back(), "信息采集完毕!");
  }
}

TEST(ToolsFaults, PingMarksEveryTickedRowAndFinishes) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.name);
    testing::ToolsDemo demo;
    demo.LogIn();
    OfferList list;
    std::atomic<bool> stop{false};
    (void)CollectOffers(demo.Context(), list, "1", "1", stop);
    ASSERT_GE(list.RowCount(), 3u);
    const auto keys = list.Keys();
    for (size_t i = 0; i < 3; ++i) list.SetTicked(keys[i], true);
    demo.market.SetFault("/ping/RPC2", c.fault);
    PingTickedOffers(demo.Context(), list);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(list.Row(keys[i])->result, c.answers ? "推送百度成功" : "推送百度失败");
    }
    EXPECT_EQ(list.Row(keys[3])->result, "");
    EXPECT_EQ(demo.Statuses().back(), "信息全部推送完毕！");
  }
}

TEST(ToolsFaults, InclusionQueryLeavesFailedCellsEmpty) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.name);
    testing::ToolsDemo demo;
    demo.market.SetFault("/s", c.fault);
    std::tm when{};
    when.tm_year = 126;
    when.tm_mday = 1;
    InclusionRow row = QueryInclusion(demo.Context(), "胶水", demo.endpoints().PortalDomain, when);
    EXPECT_EQ(row.when, "2026-01-01 00:00:00");
    for (const std::string& count : row.counts) EXPECT_EQ(count.empty(), !c.answers) << count;
  }
}

}  // namespace
}  // namespace orvanta

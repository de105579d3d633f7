/*
 * Checks the search-count tool from its small parts up to a full run against the demo server:
 * keyword encoding, finding the count in a result page, the time text and the requests sent.
 * QueryInclusion joins these into one row holding the time passed in, the keyword and five counts,
 * one per search period.
 */
#include <gtest/gtest.h>

#include "platform/Encoding.h"
#include "tools/InclusionQuery.h"
#include "tools_demo.h"

namespace orvanta {
namespace {

// Each GBK byte becomes %XX, plain letters included; a blank is %20, not a plus sign.
TEST(InclusionQueryTest, KeywordIsFullyPercentEncodedFromGbk) {
  EXPECT_EQ(EncodeSearchKeyword("abc"), "%61%62%63");
  EXPECT_EQ(EncodeSearchKeyword("中"), "%D6%D0");
  EXPECT_EQ(EncodeSearchKeyword("a b&"), "%61%20%62%26");
  EXPECT_EQ(EncodeSearchKeyword(""), "");
}

TEST(InclusionQueryTest, CountFromPagesOfEveryShape) {
  std::string big(10u << 20, 'x');
  // The first count on the page wins; it keeps 约 and the commas but loses the closing 个. Pages may
  // be UTF-8 or GBK, and one without a complete count gives an empty string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<div>百度为您找到相关结果约1,230个</div>", "约1,230"},
      {"百度为您找到相关结果12个 ... 百度为您找到相关结果99个", "12"},
      {Utf8ToGbk("<p>百度为您找到相关结果约5,000个</p>"), "约5,000"},
      {"<p>抱歉，没有找到与“x”相关的网页。</p>", ""},
      {"百度为您找到相关结果" + big, ""},
      {big + "百度为您找到相关结果7个", "7"},
      {"", ""},
      {"\xff\xfe\x00garbage", ""},
  };
  for (const auto& [page, want] : cases) {
    EXPECT_EQ(FindInclusionCount(page), want) << page.substr(0, 60);
  }
}

TEST(InclusionQueryTest, QueryTimeHasOneWidthForEveryRow) {
  // std::tm counts years from 1900 and months from 0, so 126 means 2026 and January is 0.
  auto at = [](int month, int day, int h, int m, int s) {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
  };
  EXPECT_EQ(FormatQueryTime(at(1, 5, 9, 5, 7)), "2026-01-05 09:05:07");
  EXPECT_EQ(FormatQueryTime(at(1, 5, 0, 0, 0)), "2026-01-05 00:00:00");
  EXPECT_EQ(FormatQueryTime(at(12, 31, 23, 59, 59)), "2026-12-31 23:59:59");
}

TEST(InclusionQueryTest, FiveRequestsOneRow) {
  testing::ToolsDemo demo;
  demo.LogIn();
  std::tm when{};
  when.tm_year = 126;
  when.tm_mday = 1;
  InclusionRow row = QueryInclusion(demo.Context(), "胶水", demo.endpoints().PortalDomain, when);
  EXPECT_EQ(row.when, "2026-01-01 00:00:00");
  EXPECT_EQ(row.keyword, "胶水");
  for (const std::string& count : row.counts) EXPECT_EQ(count.rfind("约", 0), 0u) << count;
  std::vector<std::string> queries;
  for (const demo::RecordedRequest& r : demo.market.Requests()) {
    if (r.path != "/s") continue;
    queries.push_back(r.query);
    EXPECT_EQ(r.cookie, "");  // never the marketplace session
  }
  ASSERT_EQ(queries.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    // Only lm differs between the five queries; q2 is 胶水 as percent-encoded GBK and q6 is the
    // domain.
    EXPECT_EQ(queries[k], std::string("q1=&q2=%BD%BA%CB%AE&q3=&q4=&rn=10&lm=") +
                              kInclusionPeriods[k] + "&ct=0&ft=&q5=&q6=demo.test&tn=baiduadv");
  }
  EXPECT_EQ(demo.clock().Now().time_since_epoch(), std::chrono::milliseconds(1000));

  // Failed requests leave their cells empty; the row still comes.
  demo.market.SetFault("/s", {demo::Fault::Fail500});
  row = QueryInclusion(demo.Context(), "胶水", "demo.test", when);
  for (const std::string& count : row.counts) EXPECT_EQ(count, "");
}

}  // namespace
}  // namespace orvanta

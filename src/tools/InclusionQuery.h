// The inclusion query of the page "收录查询": how many pages of the portal the search engine has
// indexed for a keyword, in total and over the last year, month, week and day. One query makes
// five search requests (one per period, 200 ms apart) and gives one result row.
//
// Search pages are untrusted: UTF-8 or GBK, any size; a page without the count sentence gives an
// empty count.
//
// Thread-safety: pure functions, except QueryInclusion, which uses the context's members from the
// calling thread.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>

#include "tools/OfferActions.h"

namespace orvanta {

// The periods in days ("lm") in the order of the count columns.
inline constexpr std::array<const char*, 5> kInclusionPeriods = {"0", "360", "30", "7", "1"};

// Every byte of the keyword's GBK bytes as "%" + two upper-case hex digits ("ab" -> "%61%62").
[[nodiscard]] std::string EncodeSearchKeyword(std::string_view utf8Keyword);

// "http://" + BaiduSearchHost + "/s?q1=&q2=" + encodedKeyword + "&q3=&q4=&rn=10&lm=" + lm +
// "&ct=0&ft=&q5=&q6=" + site + "&tn=baiduadv"; empty without a site or a search host.
[[nodiscard]] std::string InclusionSearchAddress(const Endpoints& endpoints,
                                                 std::string_view encodedKeyword,
                                                 std::string_view site, std::string_view lm);

// Group 1 of "百度为您找到相关结果([\s\S]*?)个" (letter case ignored) in the page, as written
// there ("约1,230"); empty when absent. The page is read as UTF-8 when it is valid UTF-8,
// otherwise as GBK.
[[nodiscard]] std::string FindInclusionCount(std::string_view pageBytes);

// Column 0: "2026-12-03 09:05:07", one width for every row so that the dates line up and sort.
[[nodiscard]] std::string FormatQueryTime(const std::tm& local);

struct InclusionRow {
  std::string when;                   // column 0
  std::string keyword;                // column 1: two queries must be told apart
  std::array<std::string, 5> counts;  // columns 2 to 6
};

// `QueryInclusion`: the five requests (no cookies, no session) and the row, dated `when`. A
// requested `stop` ends the request in flight and skips the rest (their counts stay empty).
// With PortalToolRefusal, or an empty `site`, nothing is sent and every count stays empty.
[[nodiscard]] InclusionRow QueryInclusion(const ToolsContext& ctx, std::string_view keyword,
                                          std::string_view site, const std::tm& when,
                                          std::stop_token stop = {});

}  // namespace orvanta

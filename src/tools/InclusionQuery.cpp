#include "tools/InclusionQuery.h"

#include <boost/regex.hpp>
#include <chrono>
#include <cstdio>

#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

constexpr std::string_view kTemplate =
    "/s?q1=&q2=[关键词]&q3=&q4=&rn=10&lm=[lm]&ct=0&ft=&q5=&q6=[q6]&tn=baiduadv";
constexpr std::string_view kCountLead = "百度为您找到相关结果";
constexpr std::string_view kCountEnd = "个";

}  // namespace

std::string EncodeSearchKeyword(std::string_view utf8Keyword) {
  std::string out;
  for (unsigned char byte : Utf8ToGbk(utf8Keyword)) AppendPercentByte(out, byte);
  return out;
}

std::string InclusionSearchAddress(const Endpoints& endpoints, std::string_view encodedKeyword,
                                   std::string_view site, std::string_view lm) {
  std::string address = ReplaceAll(kTemplate, "[关键词]", encodedKeyword);
  address = ReplaceAll(address, "[q6]", site);
  address = ReplaceAll(address, "[lm]", lm);
  // Without a site the search would count the whole web's pages as the portal's.
  if (site.empty()) return {};
  return HttpAddress(endpoints.BaiduSearchHost, address);
}

std::string FindInclusionCount(std::string_view pageBytes) {
  const std::string page = IsValidUtf8(pageBytes) ? std::string(pageBytes) : GbkToUtf8(pageBytes);
  // The first match is the first lead sentence up to the next "个"; when that has no "个" after
  // it, no later one has either. Checking this first keeps a hostile page from costing the
  // engine a scan to the end for every lead sentence.
  const size_t lead = page.find(kCountLead);
  if (lead == std::string::npos ||
      page.find(kCountEnd, lead + kCountLead.size()) == std::string::npos) {
    return {};
  }
  static const boost::regex kCount("百度为您找到相关结果([\\s\\S]*?)个",
                                   boost::regex::perl | boost::regex::icase);
  boost::smatch m;
  try {
    if (boost::regex_search(page.cbegin() + static_cast<std::ptrdiff_t>(lead), page.cend(), m,
                            kCount)) {
      return m[1].str();
    }
  } catch (const std::exception&) {
    // Too complex for the engine: no match.
  }
  return {};
}

std::string FormatQueryTime(const std::tm& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

InclusionRow QueryInclusion(const ToolsContext& ctx, std::string_view keyword,
                            std::string_view site, const std::tm& when, std::stop_token stop) {
  InclusionRow row;
  row.keyword = std::string(keyword);
  row.when = FormatQueryTime(when);
  if (!PortalToolRefusal(ctx.endpoints, PortalTool::kInclusion).empty() || site.empty()) return row;
  const std::string encoded = EncodeSearchKeyword(keyword);
  for (size_t k = 0; k < kInclusionPeriods.size(); ++k) {
    HttpRequestOptions options;
    options.url = InclusionSearchAddress(ctx.endpoints, encoded, site, kInclusionPeriods[k]);
    options.stop = stop;
    HttpResponse response = ctx.http.Request(options);
    row.counts[k] = FindInclusionCount(response.body);
    if (!ctx.clock.SleepUnlessStopped(std::chrono::milliseconds(200), stop)) break;
  }
  return row;
}

}  // namespace orvanta

// Offer collection: parsing one 20-offer management page (GBK, as the marketplace sends it), and
// collecting into a list that grows to 100,000 offers, where the duplicate check must stay O(1)
// per offer: the cost of appending a page is the same with 1,000 and with 100,000 offers listed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "tools/OfferList.h"
#include "tools/OfferListParser.h"

namespace {

using namespace orvanta;

std::string Row(long id) {
  const std::string ids = std::to_string(id);
  return "<tr onmouseover=\"this.className='on';\" onmouseout=\"this.className='';\" "
         "align=\"center\">\n<td><input type=\"checkbox\" name=\"itemid[]\" value=\"" +
         ids +
         "\" /></td>\n<td align=\"left\"><a "
         "href=\"http://offer.1688.com/offer/detail.htm?offerId=" +
         ids + "\" target=\"_blank\" class=\"t\">优质环氧树脂胶 厂家直销 耐高温工业级密封胶" + ids +
         "</a></td>\n<td title=\"更新时间 2026-12-13 18:40\">2026-12-13 18:40</td>\n<td><a "
         "href=\"#\">查看</a></td>\n</tr>\n";
}

// A page like the marketplace's: head, navigation and 20 rows, in GBK.
std::string Page(long firstId) {
  std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>管理供应信息</title>"
      "<style>body{font:12px sans-serif}</style></head><body><div class=\"nav\">";
  for (int i = 0; i < 40; ++i) html += "<a href=\"/nav" + std::to_string(i) + "\">导航链接</a> ";
  html +=
      "</div><h2>管理供应信息</h2><form id=\"J_ManageForm\"><table><tr class=\"head\"><th>选择"
      "</th><th>标题</th><th>更新日期</th><th>操作</th></tr>\n";
  for (long i = 0; i < 20; ++i) html += Row(firstId + i);
  html += "</table></form><div class=\"page\">共 100000 条</div></body></html>";
  return Utf8ToGbk(html);
}

void BM_ParseOfferPage(benchmark::State& state) {
  const std::string page = Page(580000001);
  for (auto _ : state) {
    std::vector<ParsedOffer> offers = ParseOfferPageGbk(page);
    if (offers.size() != 20) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(offers);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  state.counters["page_bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BM_ParseOfferPage)->Unit(benchmark::kMicrosecond);

std::string OfferPage(long id) {
  return "http://detail.example.cn/offer/" + std::to_string(id) + ".html";
}

// Appending one parsed page (half of it already listed, as when a page repeats) to a list that
// holds range(0) offers.
void BM_AppendPageToListOf(benchmark::State& state) {
  const long listed = state.range(0);
  OfferList list;
  std::vector<ParsedOffer> batch;
  for (long id = 0; id < listed; ++id) {
    batch.push_back(
        {std::to_string(id), "优质环氧树脂胶 厂家直销", "2026-12-13 18:40", OfferPage(id)});
    if (batch.size() == 1000) {
      (void)list.AppendNew(batch);
      batch.clear();
    }
  }
  (void)list.AppendNew(batch);
  long next = listed;
  for (auto _ : state) {
    std::vector<ParsedOffer> page;
    for (int i = 0; i < 10; ++i) page.push_back({std::to_string(next - 1 - i), "t", "d"});
    for (int i = 0; i < 10; ++i) page.push_back({std::to_string(next + i), "t", "d"});
    next += 10;
    benchmark::DoNotOptimize(list.AppendNew(page));
  }
  state.counters["listed"] = static_cast<double>(list.RowCount());
}
BENCHMARK(BM_AppendPageToListOf)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The whole collection work of 5,000 pages (100,000 offers) without the network: parse each GBK
// page and append it.
void BM_Collect100000Offers(benchmark::State& state) {
  std::vector<std::string> pages;
  for (long p = 0; p < 5000; ++p) pages.push_back(Page(580000001 + p * 20));
  for (auto _ : state) {
    OfferList list;
    for (const std::string& page : pages) (void)list.AppendNew(ParseOfferPageGbk(page));
    if (list.RowCount() != 100000) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_Collect100000Offers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

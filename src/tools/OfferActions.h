// The network work of the page "信息管理": collecting the seller's offers from the marketplace's
// offer-management page, deleting and refreshing ticked offers on the portal's member script, and
// announcing ticked offers to the search engine's ping service. Each operation is a plain
// synchronous function that a worker thread runs; it writes per-row texts into the OfferList (by
// row key) and overall texts through `ToolsContext::showStatus`.
//
// Cookies: the collection carries the marketplace session; portal requests carry only the
// portal's own cookies (those the embedded browser holds for PortalDomain), which the caller
// passes in; the ping carries none.
//
// Thread-safety: the functions may run on several threads at once over one OfferList; the
// context's members must be callable from the calling thread.
#pragma once

#include <atomic>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Endpoints.h"
#include "platform/HttpClient.h"
#include "tools/OfferList.h"

namespace orvanta {

struct ToolsContext {
  const HttpTransport& http;
  Endpoints endpoints;
  Clock& clock;
  std::function<void(const std::string& text)> showStatus;  // status bar part 2
};

// The tools that need the portal. Each refuses to run while a setting it needs is empty: it
// sends nothing and changes no row. (The live check is not one of them: it reads only the
// marketplace's own list.)
enum class PortalTool { kDelete, kRefresh, kPing, kInclusion };

// Why `tool` cannot run with these endpoints (MissingSettingsText of the portal host and domain,
// and of the ping or search host for the ping and the inclusion query); empty when it can.
[[nodiscard]] std::string PortalToolRefusal(const Endpoints& endpoints, PortalTool tool);

// Time bound of one offer-management page request: a stalled server must not hold a collection.
inline constexpr int kCollectTimeoutSeconds = 60;

// "http://" + MarketplaceOfferHost +
// "/offer/manage.htm?show_type=valid&tracelog=work_1_m_orderManage"
// + "&page=" + page.
[[nodiscard]] std::string OfferManageAddress(const Endpoints& endpoints, int page);
// "http://" + PortalHost + "/member/my022.php?"; empty without a portal host.
[[nodiscard]] std::string PortalMemberScript(const Endpoints& endpoints);
// The module part of the delete address from `供求信息_组合框`'s selected index.
[[nodiscard]] std::string DeleteModule(int comboIndex);
// The portal's delete address of one offer: PortalMemberScript + DeleteModule(comboIndex) +
// "action=delete&itemid=" + ID (the ID percent-encoded, so an ID from a hostile page cannot add
// query keys); empty without a portal host.
[[nodiscard]] std::string DeleteAddress(const Endpoints& endpoints, int comboIndex,
                                        std::string_view id);

// The progress text of long work: "正在" + doing + "第 " + i + "/" + n + " " + unit, e.g.
// "正在采集第 3/20 页", "正在删除第 1/4 条".
[[nodiscard]] std::string ProgressText(std::string_view doing, long long i, long long n,
                                       std::string_view unit);

// The page range of `StartCollection`: an empty box gives "1"; when the end's number is smaller
// than the start's (texts that are not numbers count as 0) both become "1".
struct PageRange {
  std::string start, end;
};
[[nodiscard]] PageRange CollectionRange(std::string_view startText, std::string_view endText);

// kFailed: only CollectWholeOfferList, whose list must be complete to be of use.
enum class CollectOutcome { kFinished, kStopped, kFailed };

// `CollectOffers`: pages ToIntOrZero(start) .. ToIntOrZero(end), each parsed and appended (IDs
// already listed are skipped; each offer's page made absolute with OfferPageAddress), 300 ms
// after each page. `stopRequested` (the stop button) is read before every page ("停止采集信息！"):
// the page in flight is still added. `cancel` (the page is closing) also ends the request in
// flight and the pause at once. Status texts: "正在采集第 i/n 页" before each page's request (i
// counted within the range, n its number of pages), then "信息采集完毕!" (kFinished) or
// "停止采集信息！" (kStopped).
CollectOutcome CollectOffers(const ToolsContext& ctx, OfferList& list, std::string_view start,
                             std::string_view end, const std::atomic<bool>& stopRequested,
                             std::stop_token cancel = {});

// The longest offer list CollectWholeOfferList reads (40,000 offers at 20 a page): a server that
// keeps inventing pages must not hold the collection for ever.
inline constexpr int kWholeListPageLimit = 2000;

struct WholeListCollection {
  CollectOutcome outcome = CollectOutcome::kFinished;
  std::string failure;  // kFailed: why, for the seller ("第 3 页没有取到：" + reason)
};

// `CollectWholeOfferList`: every page of the seller's offer list into `list`, for a caller that
// must see all of it (the live check): the same page requests, parsing and pauses as
// CollectOffers, from page 1 on until a page adds no offer not listed yet (the page after the
// last is empty, and a marketplace that answers an unknown page with its last one repeats it),
// at most kWholeListPageLimit pages. Status "正在采集第 i 页" before each request, then
// "信息采集完毕!". A page that gets no answer, or one other than 200, ends it with kFailed: the
// list would look shorter than it is; so does a page without offer rows that is not plainly the
// list's end (tools/OfferListEnd.h: a sign-in page, a verification, a blank answer, or a page the
// one before it links to). `cancel` ends it at once (kStopped, no status text).
WholeListCollection CollectWholeOfferList(const ToolsContext& ctx, OfferList& list,
                                          std::stop_token cancel);

// `DeleteTickedOffers`: every row present at the start is visited once in order, 200 ms after
// each. Before each ticked row's request the status bar shows "正在删除第 i/n 条" (n the rows
// ticked at the start). A ticked row shows "正在删除..." and then "删除失败：" + reason and stays
// when JudgePortalAnswer (tools/PortalAnswer.h) reads a refusal, else "删除成功". The answer's
// words are only a first filter (a portal refuses in words of its own, or with an empty page):
// after the walk the offer list's pages 1 .. the last page a "删除成功" row was collected from
// are read again ("正在重新读取信息列表核对结果..."); a row whose offer is still listed becomes
// "删除失败：删除后仍在列表中" and stays, the others leave the list. When those pages cannot be
// read, or a row came from no page (imported), the answer's word stands and the end text adds
// "（未能重新读取信息列表核对：" + why + "）". Ends with "信息删除完毕！". When the portal answers with its login page,
// the remaining ticked rows fail with the same reason without requests, and the status bar says
// so instead. `stop` ends the walk early, the request in flight and the pause included (the
// program is closing). With PortalToolRefusal the status bar says it and nothing else happens.
// Without portal cookies nothing is sent: every ticked row shows "删除失败：" + why at once, and
// so does the status bar.
void DeleteTickedOffers(const ToolsContext& ctx, OfferList& list, int comboIndex,
                        const std::string& portalCookies, std::stop_token stop = {});

// `RefreshTickedOffers`: like the delete, 250 ms after each row and with the same judging of the
// answer (the redirect that follows a refresh is not followed); status "正在更新第 i/n 条"; the
// row "正在更新", then "更新成功" or "更新失败：" + reason. The list, read again as after a
// delete, dates an offer by its last refresh: a "更新成功" row whose offer it still dates before
// today (the clock's local day) becomes "更新失败：更新后列表中的日期未变". Rows stay. Ends with
// "更新信息完毕！".
void RefreshTickedOffers(const ToolsContext& ctx, OfferList& list, const std::string& portalCookies,
                         std::stop_token stop = {});

// The XML-RPC body for one address: the ping template with the site name "RUzed", the home page
// "http://" + PortalHost + "/", the address (XML-escaped) and an empty rss address; UTF-8 (the
// caller sends it as GBK, as the declaration says).
[[nodiscard]] std::string PingRequestText(const Endpoints& endpoints, std::string_view address);

// `PingTickedOffers`: announces each ticked row's own offer page (column 4), 400 ms after every
// row; status "正在推送第 i/n 条" for each ticked row. A ticked row shows "正在推送到百度..." and
// then "推送百度成功" when the answer holds "<int>0</int>", else "推送百度失败". A row without an
// http(s) page address is not sent and shows "推送百度失败：没有信息页面地址". Ends with
// "信息全部推送完毕！". `stop` and PortalToolRefusal as for the delete.
void PingTickedOffers(const ToolsContext& ctx, OfferList& list, std::stop_token stop = {});

}  // namespace orvanta

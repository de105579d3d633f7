#include "tools/OfferActions.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <optional>

#include "market/FormEncoding.h"
#include "platform/Encoding.h"
#include "platform/TextUtil.h"
#include "tools/OfferListEnd.h"
#include "tools/PortalAnswer.h"

namespace orvanta {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kPageDelay{300};
constexpr milliseconds kDeleteDelay{200};
constexpr milliseconds kRefreshDelay{250};
constexpr milliseconds kPingDelay{400};

constexpr std::string_view kPingTemplate =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?><methodCall>\r\n"
    "<methodName>weblogUpdates.extendedPing</methodName>\r\n<params>\r\n<param>\r\n"
    "<value><string>[网站名称]</string></value>\r\n</param>\r\n<param>\r\n"
    "<value><string>[网站首页]</string></value>\r\n</param>\r\n<param>\r\n"
    "<value><string>[文章地址]</string></value>\r\n</param>\r\n<param>\r\n"
    "<value><string>[rss地址]</string></value>\r\n</param>\r\n</params>\r\n</methodCall>\r\n";

std::string EncodeId(std::string_view id) {
  return FormUrlEncode(id, FormCharset::Gbk);
}

std::string XmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool IsWebAddress(std::string_view address) {
  return address.starts_with("http://") || address.starts_with("https://");
}

// A tool without its settings is refused before it looks at a row: the seller has nothing to
// undo, and the status bar says what to fill in.
bool RefuseWithoutSettings(const ToolsContext& ctx, PortalTool tool) {
  const std::string refusal = PortalToolRefusal(ctx.endpoints, tool);
  if (refusal.empty()) return false;
  ctx.showStatus(refusal);
  return true;
}

// Without a portal login every ticked row fails at once, without requests or pauses.
bool RefuseTicked(const ToolsContext& ctx, OfferList& list, const std::string& portalCookies,
                  const std::string& failedText) {
  if (!portalCookies.empty()) return false;
  for (const OfferRow& row : list.Rows()) {
    if (row.ticked) list.SetResult(row.key, failedText + "：未登录门户网站");
  }
  ctx.showStatus(failedText + "：未登录门户网站，请先在浏览器中登录门户网站");
  return true;
}

HttpResponse PortalRequest(const ToolsContext& ctx, std::string url, HttpMethod method,
                           std::string body, const std::string& portalCookies, bool noRedirect,
                           std::stop_token stop) {
  HttpRequestOptions options;
  options.url = std::move(url);
  options.method = method;
  options.body = std::move(body);
  options.cookies = portalCookies;
  options.noRedirect = noRedirect;
  options.stop = std::move(stop);
  return ctx.http.Request(options);
}

// Counts the ticked rows of a walk and says which one is under way. The count is taken when the
// walk starts; a row ticked during the walk still gets its number, and the total grows with it.
class TickedProgress {
 public:
  TickedProgress(const OfferList& list, std::string_view doing) : doing_(doing) {
    for (const OfferRow& row : list.Rows()) total_ += row.ticked ? 1 : 0;
  }
  void Next(const ToolsContext& ctx) {
    ++done_;
    total_ = std::max(total_, done_);
    ctx.showStatus(ProgressText(doing_, done_, total_, "条"));
  }

 private:
  std::string_view doing_;
  long long total_ = 0;
  long long done_ = 0;
};

// Walks the rows present at the start, `delay` after each; `act` handles a ticked row and says
// whether the walk may go on. The status bar counts the ticked rows as they come. A portal that
// answers with its login page answers every further request the same way: the remaining ticked
// rows then fail at once, without requests or pauses, and the status bar says what to do. False
// when the walk did not reach its end.
bool WalkTickedRows(
    const ToolsContext& ctx, OfferList& list, std::chrono::milliseconds delay,
    std::string_view doing, const std::string& failedText, std::stop_token stop,
    const std::function<PortalOutcome(std::uint64_t key, const OfferRow& row)>& act) {
  const std::vector<std::uint64_t> keys = list.Keys();
  TickedProgress progress(list, doing);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (stop.stop_requested()) return false;
    std::optional<OfferRow> row = list.Row(keys[i]);
    if (row && row->ticked) progress.Next(ctx);
    if (row && row->ticked && act(keys[i], *row) == PortalOutcome::kLoginNeeded) {
      for (size_t j = i + 1; j < keys.size(); ++j) {
        std::optional<OfferRow> rest = list.Row(keys[j]);
        if (rest && rest->ticked) list.SetResult(keys[j], failedText + "：" + kPortalLoginExpired);
      }
      ctx.showStatus(failedText + "：" + kPortalLoginExpired);
      return false;
    }
    if (!ctx.clock.SleepUnlessStopped(delay, stop)) return false;
  }
  return true;
}

}  // namespace

std::string PortalToolRefusal(const Endpoints& endpoints, PortalTool tool) {
  switch (tool) {
    case PortalTool::kPing:
      return MissingSettingsText(endpoints, {"PortalHost", "PortalDomain", "BaiduPingHost"});
    case PortalTool::kInclusion:
      return MissingSettingsText(endpoints, {"PortalHost", "PortalDomain", "BaiduSearchHost"});
    case PortalTool::kDelete:
    case PortalTool::kRefresh:
      break;
  }
  return MissingSettingsText(endpoints, {"PortalHost", "PortalDomain"});
}

std::string OfferManageAddress(const Endpoints& endpoints, int page) {
  return HttpAddress(endpoints.MarketplaceOfferHost,
                     "/offer/manage.htm?show_type=valid&tracelog=work_1_m_orderManage&page=" +
                         std::to_string(page));
}

std::string PortalMemberScript(const Endpoints& endpoints) {
  return HttpAddress(endpoints.PortalHost, "/member/my022.php?");
}

std::string DeleteAddress(const Endpoints& endpoints, int comboIndex, std::string_view id) {
  const std::string script = PortalMemberScript(endpoints);
  if (script.empty()) return {};
  return script + DeleteModule(comboIndex) + "action=delete&itemid=" + EncodeId(id);
}

std::string ProgressText(std::string_view doing, long long i, long long n, std::string_view unit) {
  return "正在" + std::string(doing) + "第 " + std::to_string(i) + "/" + std::to_string(n) + " " +
         std::string(unit);
}

PageRange CollectionRange(std::string_view startText, std::string_view endText) {
  PageRange range{startText.empty() ? "1" : std::string(startText),
                  endText.empty() ? "1" : std::string(endText)};
  if (ToIntOrZero(range.end) < ToIntOrZero(range.start)) range = {"1", "1"};
  return range;
}

namespace {

// The page loop both collections (and the re-read after a batch) share. `last`: the final page,
// or nullopt for "until a page adds nothing new". `strict`: a page without a usable answer, or
// without rows and not plainly the list's end, ends the walk (kFailed), and a page without rows
// that is the end ends it (kFinished); otherwise such a page simply has no rows and the walk
// goes on.
struct PageWalk {
  long long first = 1;
  std::optional<long long> last;
  bool strict = false;
};

WholeListCollection WalkOfferPages(const ToolsContext& ctx, OfferList& list, const PageWalk& walk,
                                   const std::atomic<bool>& stopRequested,
                                   std::stop_token cancel) {
  const long long end = walk.last.value_or(walk.first + kWholeListPageLimit - 1);
  std::string lastListed;  // strict: the last page that listed offers, as text
  for (long long page = walk.first; page <= end; ++page) {
    if (stopRequested.load() || cancel.stop_requested()) return {CollectOutcome::kStopped, {}};
    const long long i = page - walk.first + 1;
    ctx.showStatus(walk.last ? ProgressText("采集", i, *walk.last - walk.first + 1, "页")
                             : "正在采集第 " + std::to_string(i) + " 页");
    HttpRequestOptions options;
    options.url = OfferManageAddress(ctx.endpoints, static_cast<int>(page));
    options.useSession = true;
    options.timeoutSeconds = kCollectTimeoutSeconds;
    options.stop = cancel;
    HttpResponse response = ctx.http.Request(options);
    if (walk.strict && (!response.Ok() || response.status != 200)) {
      if (cancel.stop_requested()) return {CollectOutcome::kStopped, {}};
      const std::string why = response.Ok() ? "服务器回答 " + std::to_string(response.status)
                                            : response.error;
      return {CollectOutcome::kFailed, "第 " + std::to_string(i) + " 页没有取到：" + why};
    }
    std::string text = GbkToUtf8(response.body);
    std::vector<ParsedOffer> offers = ParseOfferPage(text);
    for (ParsedOffer& offer : offers) {
      offer.page = OfferPageAddress(offer.page, ctx.endpoints.MarketplaceOfferHost);
    }
    if (walk.strict && offers.empty()) {
      // The end of the list, or a page that only stands in for one (an expired session, a
      // slider check): taken for the end only when it gives no sign of being anything else.
      if (const std::string why = WhyNotTheListsEnd(text, page, lastListed); !why.empty()) {
        return {CollectOutcome::kFailed, "第 " + std::to_string(i) + " 页没有取到：" + why};
      }
    }
    const size_t added = list.AppendNew(offers, static_cast<int>(page));
    if ((!walk.last && added == 0) || (walk.strict && offers.empty())) break;
    if (walk.strict) lastListed = std::move(text);
    (void)ctx.clock.SleepUnlessStopped(kPageDelay, cancel);
  }
  ctx.showStatus("信息采集完毕!");
  return {CollectOutcome::kFinished, {}};
}

}  // namespace

CollectOutcome CollectOffers(const ToolsContext& ctx, OfferList& list, std::string_view start,
                             std::string_view end, const std::atomic<bool>& stopRequested,
                             std::stop_token cancel) {
  // A failed or empty page simply has no rows; the run goes on with the next page.
  const WholeListCollection walked = WalkOfferPages(
      ctx, list, PageWalk{ToIntOrZero(start), ToIntOrZero(end), false}, stopRequested, cancel);
  if (walked.outcome == CollectOutcome::kStopped) ctx.showStatus("停止采集信息！");
  return walked.outcome;
}

WholeListCollection CollectWholeOfferList(const ToolsContext& ctx, OfferList& list,
                                          std::stop_token cancel) {
  const std::atomic<bool> notStopped{false};
  return WalkOfferPages(ctx, list, PageWalk{1, std::nullopt, true}, notStopped, cancel);
}

namespace {

// The offer list as the marketplace shows it after a batch: each listed ID with its date.
struct ListAfter {
  std::unordered_map<std::string, std::string> dateOfId;
  std::string failure;  // set when a page could not be read: nothing can be told from the rest
};

// Pages 1 .. `lastPage` of the offer list read again (the marketplace session, none of the
// seller's rows touched), with the whole list's care for pages that only stand in for the list,
// until a page lists nothing. A batch moves offers towards the top (a delete closes the gap, a
// refresh puts the offer first), never past the page it was collected from.
ListAfter ReadListAgain(const ToolsContext& ctx, int lastPage, std::stop_token stop) {
  const ToolsContext quiet{ctx.http, ctx.endpoints, ctx.clock, [](const std::string&) {}};
  OfferList read;
  const std::atomic<bool> notStopped{false};
  const WholeListCollection walked = WalkOfferPages(
      quiet, read, PageWalk{1, std::min(lastPage, kWholeListPageLimit), true}, notStopped, stop);
  if (walked.outcome == CollectOutcome::kStopped) return {{}, kHttpCancelled};
  if (walked.outcome == CollectOutcome::kFailed) return {{}, walked.failure};
  ListAfter after;
  for (const OfferRow& row : read.Rows()) after.dateOfId.emplace(row.id, row.date);
  return after;
}

// A row the portal's answer reports done, waiting for the list to show the effect.
struct Pending {
  std::uint64_t key;
  OfferRow row;
};

// The pending rows' pages read again; `stillToDo(row, date)` tells from an offer still listed
// (with its date) the failure text of its row, or empty when the effect shows. Rows not listed
// any more are handed to `gone`. Rows of no known page keep the answer's word. Returns the
// status text's note: empty, or why the list could not be read.
std::string ConfirmOnList(
    const ToolsContext& ctx, OfferList& list, const std::vector<Pending>& pending,
    std::stop_token stop,
    const std::function<std::string(const OfferRow& row, const std::string& date)>& stillToDo,
    const std::function<void(std::uint64_t key)>& gone) {
  int lastPage = 0;
  for (const Pending& p : pending) lastPage = std::max(lastPage, p.row.listPage);
  ListAfter after;
  if (lastPage > 0) {
    ctx.showStatus("正在重新读取信息列表核对结果...");
    after = ReadListAgain(ctx, lastPage, stop);
  }
  for (const Pending& p : pending) {
    const auto listed = after.dateOfId.find(p.row.id);
    if (p.row.listPage > 0 && after.failure.empty() && listed != after.dateOfId.end()) {
      if (std::string failed = stillToDo(p.row, listed->second); !failed.empty()) {
        list.SetResult(p.key, std::move(failed));
        continue;
      }
    }
    gone(p.key);
  }
  return after.failure.empty() ? std::string() : "（未能重新读取信息列表核对：" + after.failure + "）";
}

// Today's day number in the local time the list writes its dates in. The clock says how far
// into its local day it is; local midnight lies within half a day of the UTC one in every time
// zone a seller of this marketplace uses.
std::int64_t LocalToday(const Clock& clock) {
  const std::int64_t wall = std::chrono::duration_cast<std::chrono::seconds>(
                                clock.WallNow().time_since_epoch())
                                .count();
  const std::int64_t midnight = wall - clock.LocalTimeOfDay().count();
  return (midnight + 43200) / 86400;
}

}  // namespace

std::string DeleteModule(int comboIndex) {
  if (comboIndex == 0) return "mid=5&";
  if (comboIndex == 1) return "mid=6&";
  return {};
}

void DeleteTickedOffers(const ToolsContext& ctx, OfferList& list, int comboIndex,
                        const std::string& portalCookies, std::stop_token stop) {
  if (RefuseWithoutSettings(ctx, PortalTool::kDelete)) return;
  if (RefuseTicked(ctx, list, portalCookies, "删除失败")) return;
  // The answer's words are a first filter only: a portal may refuse in words of its own, or
  // answer an empty page. What counts is that the offer is gone from the list.
  std::vector<Pending> pending;
  const bool walked = WalkTickedRows(
      ctx, list, kDeleteDelay, "删除", "删除失败", stop,
      [&](std::uint64_t key, const OfferRow& row) {
        list.SetResult(key, "正在删除...");
        const PortalVerdict verdict =
            JudgePortalAnswer(PortalRequest(ctx, DeleteAddress(ctx.endpoints, comboIndex, row.id),
                                            HttpMethod::Get, {}, portalCookies, false, stop));
        if (verdict.Done()) {
          list.SetResult(key, "删除成功");
          pending.push_back({key, row});
        } else {
          list.SetResult(key, "删除失败：" + verdict.reason);
        }
        return verdict.outcome;
      });
  if (stop.stop_requested()) return;
  const std::string note = ConfirmOnList(
      ctx, list, pending, stop,
      [](const OfferRow&, const std::string&) { return std::string("删除失败：删除后仍在列表中"); },
      [&](std::uint64_t key) { list.Remove(key); });
  // A walk cut short by the portal's login page keeps saying so, over the re-read's progress.
  ctx.showStatus((walked ? std::string("信息删除完毕！")
                         : std::string("删除失败：") + kPortalLoginExpired) +
                 note);
}

void RefreshTickedOffers(const ToolsContext& ctx, OfferList& list, const std::string& portalCookies,
                         std::stop_token stop) {
  if (RefuseWithoutSettings(ctx, PortalTool::kRefresh)) return;
  const std::string url = PortalMemberScript(ctx.endpoints) + "mid=5&status=3&action=refresh";
  if (RefuseTicked(ctx, list, portalCookies, "更新失败")) return;
  std::vector<Pending> pending;
  const bool walked = WalkTickedRows(
      ctx, list, kRefreshDelay, "更新", "更新失败", stop,
      [&](std::uint64_t key, const OfferRow& row) {
        list.SetResult(key, "正在更新");
        // Not followed: the portal's redirect after a refresh leads back to its list page.
        const PortalVerdict verdict = JudgePortalAnswer(PortalRequest(
            ctx, url, HttpMethod::Post, "itemid[]=" + EncodeId(row.id), portalCookies, true, stop));
        list.SetResult(key, verdict.Done() ? "更新成功" : "更新失败：" + verdict.reason);
        if (verdict.Done()) pending.push_back({key, row});
        return verdict.outcome;
      });
  if (stop.stop_requested()) return;
  // The list dates an offer by its last refresh: one still dated before today was not renewed.
  // (A date the list does not write readably tells nothing.)
  const std::int64_t today = LocalToday(ctx.clock);
  const std::string note = ConfirmOnList(
      ctx, list, pending, stop,
      [today](const OfferRow&, const std::string& date) {
        const std::optional<std::int64_t> day = ListedDay(date);
        return day && *day < today ? std::string("更新失败：更新后列表中的日期未变")
                                   : std::string();
      },
      [&](std::uint64_t key) {
        // Refreshed rows stay; their date is today's now.
        (void)key;
      });
  ctx.showStatus((walked ? std::string("更新信息完毕！")
                         : std::string("更新失败：") + kPortalLoginExpired) +
                 note);
}

std::string PingRequestText(const Endpoints& endpoints, std::string_view address) {
  // The address goes in last, so that marker texts inside it stay as they are.
  std::string text = ReplaceAll(kPingTemplate, "[网站名称]", "RUzed");
  text = ReplaceAll(text, "[网站首页]", "http://" + endpoints.PortalHost + "/");
  text = ReplaceAll(text, "[rss地址]", "");
  return ReplaceAll(text, "[文章地址]", XmlText(address));
}

namespace {

// One row's announcement: its result text.
std::string PingOne(const ToolsContext& ctx, const std::string& endpoint, const std::string& page,
                    std::stop_token stop) {
  // Only the offer's own page is worth announcing: a search engine told about any other address
  // (the portal's delete link, say) would index nothing of the offer.
  if (!IsWebAddress(page)) return "推送百度失败：没有信息页面地址";
  HttpRequestOptions options;
  options.url = endpoint;
  options.method = HttpMethod::Post;
  options.body = Utf8ToGbk(PingRequestText(ctx.endpoints, page));
  options.stop = std::move(stop);
  const HttpResponse response = ctx.http.Request(options);
  return response.body.find("<int>0</int>") != std::string::npos ? "推送百度成功" : "推送百度失败";
}

}  // namespace

void PingTickedOffers(const ToolsContext& ctx, OfferList& list, std::stop_token stop) {
  if (RefuseWithoutSettings(ctx, PortalTool::kPing)) return;
  const std::string endpoint = HttpAddress(ctx.endpoints.BaiduPingHost, "/ping/RPC2");
  const std::vector<std::uint64_t> keys = list.Keys();
  TickedProgress progress(list, "推送");
  for (std::uint64_t key : keys) {
    if (stop.stop_requested()) return;
    std::optional<OfferRow> row = list.Row(key);
    if (row && row->ticked) {
      progress.Next(ctx);
      list.SetResult(key, "正在推送到百度...");
      list.SetResult(key, PingOne(ctx, endpoint, row->address, stop));
    }
    if (!ctx.clock.SleepUnlessStopped(kPingDelay, stop)) return;
  }
  ctx.showStatus("信息全部推送完毕！");
}

}  // namespace orvanta

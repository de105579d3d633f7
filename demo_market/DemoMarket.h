// The demo marketplace: one loopback HTTP server that stands in for every outside site the
// program talks to (marketplace login, offer form and submission, offer management, albums, the
// portal's member script, the ping service, the search pages and the update information), so
// that a new user can try the whole program without an account and tests can run offline.
//
// All sites are served from one port. A request is routed by its Host header when that names one
// of the configured hosts; any other Host (127.0.0.1, localhost, ...) reaches every site and the
// path alone decides. What the server received is recorded for tests (Requests, RecordJson, and
// the page "/__demo/record.json").
//
// Demo account: kDemoAccount / kDemoPassword (more with SetPassword). A wrong password makes the
// account need the picture code shown on the login frame until its next successful login.
//
// Pages (site: path):
//   login   GET /member/signin.htm      first iframe = member /member/login_frame.htm
//           GET /member/login_done.htm?ticket=T   sets the cookies here, redirects to welcome
//           GET /member/signout.htm     expires the cookies, ends the session
//   member  GET /member/login_frame.htm   TPL_username_1, TPL_password_1, J_CodeInput_i,
//                                         J_SubmitStatic; after a refused login the reason in
//                                         J_Message and the picture code J_StandardCode_m
//           POST /member/login_check.htm  TPL_username, TPL_password, TPL_checkcode,
//             captcha_challenge; success sets cookie2 (session, HttpOnly), _nk_, _tb_token_
//             (Domain=.<MarketplaceDomain> when the host lies in it) and host-only lid, and
//             posts {type:"orvanta-demo-login", ticket: "T"} to the login page above
//           GET /member/captcha.svg?c=CHALLENGE
//   offer   GET /offer/post/post_navigation.htm   "欢迎光临我的阿里" only with a session
//           GET /offer/post/fill_product_info.htm  GBK form (editor frame
//             /offer/post/editor_content.htm); POST to it = offer submission (GBK body); an
//             accepted offer gets the next ID, named in the answer as "信息编号：ID", and heads
//             the offer list; without a session it redirects to the sign-in page; with
//             AskVerificationAfterOffers due, it answers the slider verification page
//           GET /offer/manage.htm?...&page=N   20 rows a page, newest first (seeded and
//             received offers alike)
//           GET /offer/detail.htm?offerId=ID
//   album   GET /album/album_list.htm, GET /album/image_list.htm?album_id=ID,
//           POST /album/ajax/image_detail_list.json (needs the page's _csrf_token),
//           GET /img/... (generated pictures); albums 1001 (150 images) and 1002 (12)
//   portal  GET /member/my022.php   login form without a live portal login (demo / demo123);
//           POST /member/my022.php?action=login  sets portal_sid (Domain=.<PortalDomain>)
//           GET /member/my022.php?[mid=5&]action=delete&itemid=ID  -> "删除成功";
//           POST ...?mid=5&status=3&action=refresh, body itemid[]=ID -> 302 and "信息更新成功"
//             for a listed offer, else a page with alert('信息不存在或已被删除') and
//             history.back(), as the portal bounces a refused action
//           delete and refresh without a live portal login (no portal_sid, or one that
//             ExpirePortalSessions ended) -> 302 to my022.php?action=login, the login form
//   ping    POST /ping/RPC2     <int>0</int> for a well-formed weblogUpdates.extendedPing
//   search  GET /s?...&q2=KEYWORD&lm=DAYS&q6=SITE   "百度为您找到相关结果约1,230个"
//   any     GET kUpdateInfoPath, GET kRecordPath, GET /orvanta/download.htm,
//           GET kEditorPath (the online HTML editor)
//
// Thread-safety: every public member may be called from any thread while the server runs;
// Start/Stop must not race each other.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Endpoints.h"

namespace orvanta::demo {

inline constexpr const char* kDemoAccount = "demo";
inline constexpr const char* kDemoPassword = "demo123";
inline constexpr const char* kDefaultSuccessText = "恭喜您，信息发布成功";
// Update information, answered on every host (JSON, see UpdateInfo).
inline constexpr const char* kUpdateInfoPath = "/orvanta/update.json";
inline constexpr const char* kRecordPath = "/__demo/record.json";
// The online HTML editor that "打开网页编辑器" opens in the demo.
inline constexpr const char* kEditorPath = "/orvanta/editor.htm";
// Demo portal host and domain (the real portal has no public default).
inline constexpr const char* kDemoPortalHost = "portal.demo.test";
inline constexpr const char* kDemoPortalDomain = "demo.test";

// Fail500: an error page. Stall: no answer until Stop. Slow: the real answer after delayMs.
// CutOff: a 200 header announcing a body, part of it, then the connection closes. Garbage: a 200
// "text/html" answer of random bytes. Gateway502: the request is served as usual (an offer is
// accepted), then the answer is replaced by a proxy's 502 page, as a gateway that lost the
// marketplace's answer sends it.
struct Fault {
  enum Kind { None, Fail500, Stall, Slow, CutOff, Garbage, Gateway502 } kind = None;
  int delayMs = 0;
};

struct RecordedRequest {
  // host: the Host header without its port. path: as sent (not decoded). query: the raw text
  // after "?". body: the raw bytes. cookie: the Cookie header.
  std::string method, host, path, query, body, cookie;
};

// Served at kUpdateInfoPath as {"version","notes","url","forced"}. The default version is the
// one the build ships in Config.ini, so `orvanta --demo` starts without an update prompt.
struct UpdateInfo {
  std::string version = "1.0.0";
  std::string notes = "演示更新说明\r\n1. 修正若干问题";
  std::string url;  // empty: the demo's own download page
  bool forced = false;
};

class DemoMarket {
 public:
  DemoMarket();  // hosts = orvanta::Endpoints defaults
  explicit DemoMarket(const orvanta::Endpoints& hosts);
  ~DemoMarket();  // Stop()
  DemoMarket(const DemoMarket&) = delete;
  DemoMarket& operator=(const DemoMarket&) = delete;

  // Listens on 127.0.0.1 only; port 0 picks a free port. Serves on its own threads. False when
  // the port cannot be bound or the server already runs.
  [[nodiscard]] bool Start(int port = 0);
  // Returns promptly, also while a Stall fault holds a request.
  void Stop();
  int Port() const;
  std::string BaseUrl() const;    // "http://127.0.0.1:<port>"
  std::string ConnectTo() const;  // "127.0.0.1:<port>" for Endpoints::ConnectToOverride
  // The hosts it serves (the constructor's, with the demo portal filled in when empty).
  const orvanta::Endpoints& Hosts() const;

  // Requests whose path starts with pathPrefix get the fault (the longest prefix wins; kind
  // None removes it). Faulted requests are still recorded.
  void SetFault(const std::string& pathPrefix, Fault f);
  void SetSuccessText(const std::string& utf8Text);
  // The portal refuses to delete this offer ID: it keeps the offer and answers 200 with a
  // script alert "系统繁忙，操作失败" that sends the browser back.
  void SetFailingDeletion(const std::string& itemId);
  // The portal keeps this offer as it is when asked to delete or refresh it, and answers 200
  // with a page that says only `words` (e.g. "您没有权限进行此操作"); empty words end it.
  void SetWordedRefusal(const std::string& itemId, const std::string& words);
  // Page `page` of the offer list answers with a page of `bodyHtml` (no offer rows) in the
  // demo's frame, as a session that expires mid-walk or a slider check does; page 0 ends it.
  void InterruptOfferList(int page, const std::string& bodyHtml);
  // Takes an offer off the offer list (and its detail page), as the marketplace does with an
  // offer it removes after accepting it. False when no listed offer has that ID.
  bool DropOffer(const std::string& offerId);
  // Ends every portal login, as an expired portal session does: the browser keeps its
  // portal_sid cookie, but delete and refresh now lead to the portal's login form.
  void ExpirePortalSessions();
  // Ends every marketplace login now, as a timed-out session or a password changed elsewhere
  // does: the browser keeps its cookies, but an offer submission is redirected to the sign-in
  // page.
  void ExpireMarketSessions();
  // Ends every marketplace login right after the n-th offer accepted from now (n >= 1).
  void EndLoginsAfterOffers(int n);
  // After n more accepted offers, the next `times` offer submissions are answered with the
  // marketplace's slider verification page (nothing is accepted); n = 0: from the next one.
  void AskVerificationAfterOffers(int n, int times = 1);
  void SetPassword(const std::string& account, const std::string& password);
  void SetUpdateInfo(const UpdateInfo& info);

  std::vector<RecordedRequest> Requests() const;
  // {"offers":[...],"pings":[...],"deletions":[...],"refreshes":[...],"logins":[...]}
  std::string RecordJson() const;
  void ClearRecord();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Endpoints with every host pointed at one running demo: the real marketplace host names are
// kept (cookies per domain behave as on the real site) and ConnectToOverride sends every
// connection to the demo; the portal gets kDemoPortalHost, the update service the demo's
// kUpdateInfoPath, the online editor the demo's kEditorPath (opened in the seller's own browser,
// so by the demo's loopback address).
orvanta::Endpoints DemoEndpoints(const DemoMarket& market);

// Chromium's --host-resolver-rules value that sends the embedded browser's requests for every
// served host (and any host of the marketplace domain) to the running demo, e.g.
// "MAP *.1688.com 127.0.0.1:4711, MAP portal.demo.test 127.0.0.1:4711, ...".
std::string HostResolverRules(const DemoMarket& market);

}  // namespace orvanta::demo

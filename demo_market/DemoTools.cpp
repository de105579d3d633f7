// Tool endpoints of the demo: the portal's member script (delete and refresh), the ping service,
// the search result pages, the update information and the record page.
#include <httplib.h>

#include <pugixml.hpp>

#include "demo_market/DemoState.h"
#include "demo_market/DemoText.h"
#include "market/FormEncoding.h"
#include "platform/HttpClient.h"
#include "platform/TextUtil.h"

namespace orvanta::demo {

namespace {

OfferEntry* FindOffer(State& state, const std::string& id) REQUIRES(state.mu) {
  long number = ToIntOrZero(id);
  if (number <= 0 || std::to_string(number) != id) return nullptr;
  for (OfferEntry& offer : state.offers) {
    if (offer.id == number) return &offer;
  }
  return nullptr;
}

std::string Today() {
  // Keeps the first ten characters of NowText: "2026-12-13 18:40" gives "2026-12-13". A change to
  // that format would break this cut.
  return NowText().substr(0, 10);
}

// Written by PortalLogin and looked up by PortalLoggedIn, so both must use this one name.
constexpr const char* kPortalCookie = "portal_sid";

// The portal's own login ("?action=login", POST username/password): sets the portal cookie, for
// the whole portal domain when the request came by the portal's host name.
void PortalLogin(State& state, const Call& call, httplib::Response& res) {
  auto body = SplitFormBody(call.req.body);
  std::string account = FormValue(body, "username");
  std::string token;
  {
    MutexLock lock(state.mu);
    auto it = state.passwords.find(account);
    if (it == state.passwords.end() || it->second != FormValue(body, "password")) {
      SendHtml(res, PageFrame("会员登录", "<p class=\"err\">用户名或密码错误</p>", true), true);
      return;
    }
    token = state.RandomToken(24);
    state.portalSessions.insert(token);
  }
  std::string domain;
  if (call.hostMode && HostInDomain(call.host, state.hosts.PortalDomain)) {
    domain = "; Domain=." + state.hosts.PortalDomain;
  }
  res.set_header("Set-Cookie", std::string(kPortalCookie) + "=" + token + "; Path=/" + domain);
  SendHtml(res, PageFrame("会员中心", "<p class=\"ok\">登录成功</p>", true), true, 302);
  res.set_header("Location", "my022.php");
}

// A page that answers a refused action the way the portal does: an alert, then back.
void SendRefusal(httplib::Response& res, const std::string& message) {
  // The message goes unescaped into a single-quoted script string, so pass fixed texts, as the
  // callers here do; request text would need JsEscape first. The status stays 200, so a client has
  // to recognise a refusal by the alert in the page.
  SendHtml(res,
           PageFrame(
               "会员中心",
               "<script type=\"text/javascript\">alert('" + message + "');history.back();</script>",
               true),
           true);
}

bool PortalLoggedIn(const State& state, const Call& call) REQUIRES(state.mu) {
  auto it = call.cookies.find(kPortalCookie);
  return it != call.cookies.end() && state.portalSessions.count(it->second) > 0;
}

// The field names must stay "username" and "password", which PortalLogin reads, and the form must
// post, since PortalScript treats a GET with action=login as a request for this form.
std::string PortalLoginForm() {
  return "<h2>会员登录</h2>\n<form id=\"portal_login\" method=\"post\" "
         "action=\"my022.php?action=login\">\n<p>用户名：<input name=\"username\" "
         "id=\"username\" value=\"\"></p>\n<p>密码：<input type=\"password\" name=\"password\" "
         "id=\"password\"></p>\n<p><input type=\"submit\" id=\"portal_submit\" "
         "value=\"登录\"></p>\n<p>演示账号：demo / demo123</p>\n</form>";
}

// "/member/my022.php?mid=5&action=delete&itemid=ID" (GET) removes an offer;
// "?mid=5&status=3&action=refresh" (POST, body "itemid[]=ID") renews its date and answers with a
// redirect back to the list, or with a refusal alert when an offer is unknown. Both need a live
// portal login, else they redirect to the login form.
void PortalScript(State& state, const Call& call, httplib::Response& res) {
  std::string action = call.Param("action");
  auto body = SplitFormBody(call.req.body);
  std::string mid = call.Param("mid");
  if (action == "login" && call.req.method == "POST") {
    PortalLogin(state, call, res);
    return;
  }
  bool loggedIn = false;
  {
    MutexLock lock(state.mu);
    loggedIn = PortalLoggedIn(state, call);
  }
  if ((action == "delete" || action == "refresh") && !loggedIn) {
    // Member actions need a live login: the portal sends the browser to its login form.
    SendHtml(res, PageFrame("会员登录", "<p>请先登录</p>", true), true, 302);
    res.set_header("Location", "my022.php?action=login");
    return;
  }
  if (action == "delete") {
    std::string id = call.Param("itemid");
    if (id.empty()) id = FormValue(body, "itemid");
    bool found = false;
    bool failing = false;
    std::string words;
    {
      MutexLock lock(state.mu);
      failing = state.failingDeletions.count(id) > 0;
      if (auto refusal = state.wordedRefusals.find(id); refusal != state.wordedRefusals.end()) {
        failing = true;
        words = refusal->second;
      }
      if (OfferEntry* offer = failing ? nullptr : FindOffer(state, id)) {
        found = true;
        long number = offer->id;
        std::erase_if(state.offers, [number](const OfferEntry& o) { return o.id == number; });
      }
      state.Record(state.recDeletions, "{\"itemid\":" + JsonQuote(AnyToUtf8(id)) +
                                           ",\"mid\":" + JsonQuote(AnyToUtf8(mid)) +
                                           ",\"method\":" + JsonQuote(call.req.method) +
                                           ",\"found\":" + (found ? "true" : "false") + "}");
    }
    if (failing && !words.empty()) {
      SendHtml(res, PageFrame("会员中心", "<p>" + HtmlEscape(words) + "</p>", true), true);
      return;
    }
    if (failing) {
      SendRefusal(res, "系统繁忙，操作失败");
      return;
    }
    SendHtml(res,
             PageFrame(
                 "会员中心",
                 found ? "<p class=\"ok\">删除成功</p>" : "<p class=\"err\">信息不存在或已删除</p>",
                 true),
             true);
    return;
  }
  if (action == "refresh") {
    std::vector<std::string> ids = FormValues(body, "itemid[]");
    for (const std::string& id : FormValues(call.params, "itemid[]")) ids.push_back(id);
    bool allFound = !ids.empty();
    std::string idsJson;
    std::string words;
    {
      MutexLock lock(state.mu);
      for (const std::string& id : ids) {
        OfferEntry* offer = FindOffer(state, id);
        if (auto refusal = state.wordedRefusals.find(id); refusal != state.wordedRefusals.end()) {
          words = refusal->second;  // refused in its own words: the date stays
        } else if (offer) {
          offer->date = Today();
        } else {
          allFound = false;
        }
        idsJson += (idsJson.empty() ? "" : ",") + JsonQuote(AnyToUtf8(id));
      }
      state.Record(state.recRefreshes,
                   "{\"itemids\":[" + idsJson + "],\"mid\":" + JsonQuote(AnyToUtf8(mid)) +
                       ",\"status\":" + JsonQuote(AnyToUtf8(call.Param("status"))) +
                       ",\"ok\":" + (allFound ? "true" : "false") + "}");
    }
    if (!words.empty()) {
      SendHtml(res, PageFrame("会员中心", "<p>" + HtmlEscape(words) + "</p>", true), true);
    } else if (allFound) {
      SendHtml(res, PageFrame("会员中心", "<p class=\"ok\">信息更新成功</p>", true), true, 302);
      res.set_header("Location", "my022.php?mid=" + mid + "&status=3");
    } else {
      SendRefusal(res, "信息不存在或已被删除");
    }
    return;
  }
  SendHtml(res,
           PageFrame("会员中心", loggedIn ? "<p>会员中心：已登录</p>" : PortalLoginForm(), true),
           true);
}

// XML-RPC allows both <value><string>x</string></value> and a bare <value>x</value>, and either
// gives "x". With a missing value pugixml's empty nodes yield an empty string, so no check is
// needed.
std::string ParamText(const pugi::xml_node& param) {
  pugi::xml_node value = param.child("value");
  pugi::xml_node typed = value.first_child();
  if (typed.type() == pugi::node_element) return typed.child_value();
  return value.child_value();
}

// weblogUpdates.extendedPing(name, home page, page address[, rss]): 0 when well formed.
void Ping(State& state, const Call& call, httplib::Response& res) {
  std::string xml = AnyToUtf8(call.req.body);
  pugi::xml_document doc;
  bool parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  std::vector<std::string> params;
  bool wellFormed = false;
  if (parsed) {
    pugi::xml_node call_node = doc.child("methodCall");
    std::string method = std::string(TrimBlanks(call_node.child_value("methodName")));
    for (pugi::xml_node param : call_node.child("params").children("param")) {
      params.push_back(std::string(TrimBlanks(ParamText(param))));
    }
    wellFormed = method == "weblogUpdates.extendedPing" && params.size() >= 3 &&
                 params.size() <= 5 && !params[0].empty() && params[1].rfind("http", 0) == 0 &&
                 params[2].rfind("http", 0) == 0;
  }
  params.resize(std::max<size_t>(params.size(), 4));
  {
    MutexLock lock(state.mu);
    state.Record(state.recPings, "{\"siteName\":" + JsonQuote(params[0]) +
                                     ",\"homePage\":" + JsonQuote(params[1]) + ",\"articleUrl\":" +
                                     JsonQuote(params[2]) + ",\"rssUrl\":" + JsonQuote(params[3]) +
                                     ",\"result\":" + (wellFormed ? "0" : "1") + "}");
  }
  res.set_content(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<methodResponse>\n"
                              "<params>\n<param>\n<value><int>") +
                      (wellFormed ? "0" : "1") +
                      "</int></value>\n</param>\n</params>\n</methodResponse>\n",
                  "text/xml; charset=utf-8");
}

// Result counts are made up but stable: the same keyword, site and period always give the same
// number, and shorter periods give fewer pages.
long long ResultCount(const std::string& keyword, const std::string& site, int days) {
  // The total lies between 200 and 900199. The "|" keeps keyword "ab" with site "c" apart from "a"
  // with "bc".
  long long total =
      200 + static_cast<long long>(std::hash<std::string>{}(keyword + "|" + site) % 900000);
  // Integer division rounds down: a total of 1000 gives 550 for 360 days, 80 for 30, 20 for 7 and
  // 3 for 1. With the smallest total, 200, one day gives 200 * 3 / 1000 = 0, so callers must cope
  // with zero.
  switch (days) {
    case 0:
      return total;
    case 360:
      return total * 55 / 100;
    case 30:
      return total * 8 / 100;
    case 7:
      return total * 2 / 100;
    case 1:
      return total * 3 / 1000;
    default:
      // Other periods scale with their length: 90 days give 90/400 of the total, or 225 of 1000.
      // From 360 up the factor stays at 360/400.
      return total * std::min(days, 360) / 400;
  }
}

// Takes no lock and leaves the State parameter unnamed, because the answer depends on the query
// alone. The keyword is read from q2, then from wd, the name the page's own form submits.
void Search(State&, const Call& call, httplib::Response& res) {
  std::string keyword = AnyToUtf8(call.Param("q2"));
  if (keyword.empty()) keyword = AnyToUtf8(call.Param("wd"));
  std::string site = AnyToUtf8(call.Param("q6"));
  int days = ToIntOrZero(call.Param("lm"));
  std::string body = "<form action=\"/s\"><input name=\"wd\" value=\"" + HtmlEscape(keyword) +
                     "\"> <input type=\"submit\" value=\"百度一下\"></form>\n";
  // A keyword of blanks only is treated as none, so it gets the prompt and no count.
  if (TrimBlanks(keyword).empty()) {
    body += "<p>请输入搜索关键词。</p>";
  } else {
    long long count = ResultCount(keyword, site, days);
    body += "<div class=\"nums\">";
    // From 100 up the number is grouped and marked as approximate, so 1230 shows as "1,230"; below
    // that it is given as an exact count.
    body += count >= 100 ? "百度为您找到相关结果约" + GroupThousands(count) + "个"
                         : "百度为您找到相关结果" + std::to_string(count) + "个";
    body += "</div>\n<ol>\n";
    // At most five rows, and never more than the count claims; a count of 0 leaves the list empty.
    for (int i = 1; i <= std::min<long long>(count, 5); ++i) {
      body += "<li><a href=\"http://" + HtmlEscape(site.empty() ? "www.example.com" : site) +
              "/\">" + HtmlEscape(keyword) + " 相关信息 " + std::to_string(i) + "</a></li>\n";
    }
    body += "</ol>";
  }
  std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                     HtmlEscape(keyword) + "_百度搜索</title></head>\n<body>\n" + body +
                     "\n</body></html>\n";
  res.set_content(html, "text/html; charset=utf-8");
}

void RecordPage(State& state, const Call&, httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  // BuildRecordJson locks mu itself, and a std::mutex must not be locked twice by one thread, so
  // no lock may be held here.
  res.set_content(BuildRecordJson(state), "application/json; charset=utf-8");
}

std::string DownloadUrl(const State& state) {
  // Reads port without the lock, which relies on it being set before serving starts.
  return "http://127.0.0.1:" + std::to_string(state.port) + "/orvanta/download.htm";
}

void UpdateJson(State& state, const Call&, httplib::Response& res) {
  UpdateInfo info;
  {
    MutexLock lock(state.mu);
    info = state.update;
  }
  std::string url = info.url.empty() ? DownloadUrl(state) : info.url;
  res.set_header("Cache-Control", "no-store");
  res.set_content("{\"version\":" + JsonQuote(info.version) +
                      ",\"notes\":" + JsonQuote(info.notes) + ",\"url\":" + JsonQuote(url) +
                      ",\"forced\":" + (info.forced ? "true" : "false") + "}",
                  "application/json; charset=utf-8");
}

void DownloadPage(State& state, const Call&, httplib::Response& res) {
  std::string version;
  {
    MutexLock lock(state.mu);
    version = state.update.version;
  }
  SendHtml(res,
           PageFrame("Orvanta 下载",
                     "<h2>Orvanta " + HtmlEscape(version) +
                         "</h2>\n<p>这是演示的下载页面，没有可下载的文件。</p>",
                     false),
           false);
}

}  // namespace

// Registers the portal script for both methods, as deletion comes by GET but login and refresh by
// POST; PortalScript tells them apart. Site::Demo has no host of its own in HostOf. The download
// path must match the one DownloadUrl builds.
void AddToolRoutes(std::vector<Route>& routes) {
  routes.push_back({Site::Portal, "GET", "/member/my022.php", PortalScript});
  routes.push_back({Site::Portal, "POST", "/member/my022.php", PortalScript});
  routes.push_back({Site::Ping, "POST", "/ping/RPC2", Ping});
  routes.push_back({Site::Search, "GET", "/s", Search});
  routes.push_back({Site::Demo, "GET", kRecordPath, RecordPage});
  routes.push_back({Site::Demo, "GET", kUpdateInfoPath, UpdateJson});
  routes.push_back({Site::Demo, "GET", "/orvanta/download.htm", DownloadPage});
}

}  // namespace orvanta::demo

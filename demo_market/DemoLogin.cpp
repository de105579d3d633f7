// Login of the demo marketplace, shaped like the real one: the login page on the login host
// carries the form in an iframe from a second origin (the member host, or "localhost" when the
// demo is reached by its address). A successful login there sets the session cookies for the
// marketplace domain and hands a one-time ticket to the page above, which trades it on its own
// host for the same cookies (so the login also works where the two origins share no cookies)
// and goes on to the welcome page.
#include <httplib.h>
#include <strings.h>

#include "demo_market/DemoState.h"
#include "demo_market/DemoText.h"
#include "market/FormEncoding.h"
#include "platform/TextUtil.h"

namespace orvanta::demo {

namespace {

// I, O, 0 and 1 are left out because they are easily mistaken for one another in a picture. 32
// characters remain.
constexpr const char* kCaptchaAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// LoginCheck sends this as the message type and the script in SigninPage accepts no other, so both
// must use the same constant.
constexpr const char* kLoginMessage = "orvanta-demo-login";
constexpr const char* kExpired = "Thu, 01 Jan 1970 00:00:00 GMT";

// Cookie values must stay plain: keep letters and digits, percent-encode the rest.
std::string CookieSafe(const std::string& text) {
  return PercentEncode(text, "-_.");
}

// Session cookies: the session itself HttpOnly, all of them for the marketplace domain when the
// host lies in it, plus one host-only cookie. Every line ends in an attribute, so a client that
// cuts the value at ";" finds one.
void SetSessionCookies(const State& state, const Call& call, const std::string& token,
                       const Session& session, httplib::Response& res) {
  // Either empty or a complete attribute with its own separator, since it is appended directly
  // after "Path=/".
  std::string domain = state.RootDomainAttribute(call);
  // set_header adds a header line rather than replacing one of the same name, so the four calls
  // yield four cookies.
  res.set_header("Set-Cookie",
                 std::string(kSessionCookie) + "=" + token + "; Path=/" + domain + "; HttpOnly");
  res.set_header("Set-Cookie", "_nk_=" + CookieSafe(session.account) + "; Path=/" + domain);
  // Carries the session's form token and, unlike the session cookie, is not HttpOnly, so page
  // scripts can read it.
  res.set_header("Set-Cookie", "_tb_token_=" + session.csrf + "; Path=/" + domain);
  res.set_header("Set-Cookie", "lid=" + CookieSafe(session.account) + "; Path=/");
}

// A browser treats a host-only cookie and a domain cookie of the same name as two cookies, so each
// name is expired in both forms. That makes eight header lines inside the marketplace domain and
// four outside it, where the domain text is empty.
void ClearSessionCookies(const State& state, const Call& call, httplib::Response& res) {
  std::string domain = state.RootDomainAttribute(call);
  for (const char* name : {kSessionCookie, "_nk_", "_tb_token_", "lid"}) {
    std::string expired = std::string(name) + "=deleted; Path=/; Expires=" + kExpired;
    res.set_header("Set-Cookie", expired);
    if (!domain.empty()) res.set_header("Set-Cookie", expired + domain);
  }
}

void RecordLogin(State& state, const std::string& account, bool success, const char* reason)
    REQUIRES(state.mu) {
  state.Record(state.recLogins, "{\"account\":" + JsonQuote(account) +
                                    ",\"success\":" + (success ? "true" : "false") +
                                    ",\"reason\":" + JsonQuote(reason) + "}");
}

std::string NewCaptchaCode(State& state) REQUIRES(state.mu) {
  std::string code;
  std::string alphabet = kCaptchaAlphabet;
  for (char c : state.RandomToken(4))
    code += alphabet[static_cast<unsigned char>(c) % alphabet.size()];
  return code;
}

std::string NewCaptcha(State& state) REQUIRES(state.mu) {
  std::string challenge = state.RandomToken(16);
  if (state.captchas.size() > 1000) state.captchas.clear();
  state.captchas[challenge] = NewCaptchaCode(state);
  return challenge;
}

std::string FramePage(const State& state, const std::string& account, const std::string& message,
                      const std::string& challenge) {
  std::string body =
      "<form id=\"J_Form\" method=\"post\" action=\"/member/login_check.htm\" "
      "style=\"margin:0\">\n";
  if (!message.empty())
    body += "<p class=\"err\" id=\"J_Message\">" + HtmlEscape(message) + "</p>\n";
  body += "<p>账户名：<input type=\"text\" id=\"TPL_username_1\" name=\"TPL_username\" value=\"" +
          HtmlEscape(account) + "\" autocomplete=\"off\"></p>\n";
  body +=
      "<p>密　码：<input type=\"password\" id=\"TPL_password_1\" name=\"TPL_password\" "
      "value=\"\"></p>\n";
  body += "<p id=\"J_CodeRow\"" + std::string(challenge.empty() ? " style=\"display:none\"" : "") +
          ">验证码：<input type=\"text\" id=\"J_CodeInput_i\" name=\"TPL_checkcode\" "
          "maxlength=\"4\" size=\"6\" autocomplete=\"off\">";
  if (!challenge.empty()) {
    body += " <img id=\"J_StandardCode_m\" src=\"/member/captcha.svg?c=" + challenge +
            "\" alt=\"验证码\" title=\"看不清？点击换一张\" width=\"100\" height=\"36\" "
            "style=\"vertical-align:middle;cursor:pointer\" "
            "onclick=\"this.src=this.src.split('&')[0]+'&renew='+Date.now()\">";
  }
  body += "</p>\n<input type=\"hidden\" name=\"captcha_challenge\" value=\"" + challenge + "\">\n";
  body += "<button type=\"submit\" id=\"J_SubmitStatic\">登 录</button>\n</form>\n";
  (void)state;
  return PageFrame("登录", body, false);
}

void SigninPage(State& state, const Call& call, httplib::Response& res) {
  std::string frameUrl = state.Url(call, Site::Member, "/member/login_frame.htm", true);
  std::string frameOrigin = frameUrl.substr(0, frameUrl.find('/', 7));
  std::string account, password;
  {
    MutexLock lock(state.mu);
    account = kDemoAccount;
    password = state.passwords[kDemoAccount];
  }
  std::string body =
      "<h2>会员登录</h2>\n"
      "<iframe id=\"loginchina-iframe\" name=\"loginchina-iframe\" src=\"" +
      HtmlEscape(frameUrl) +
      "\" width=\"420\" height=\"260\" frameborder=\"0\" scrolling=\"no\"></iframe>\n"
      "<p class=\"note\" id=\"demo-credentials\">演示账户：" +
      HtmlEscape(account) + "　密码：" + HtmlEscape(password) +
      "（输错密码后需要填写图片中的验证码）</p>\n"
      "<script>\nwindow.addEventListener(\"message\", function (e) {\n"
      "  if (e.origin !== \"" +
      JsEscape(frameOrigin) + "\" || !e.data || e.data.type !== \"" + kLoginMessage +
      "\") return;\n"
      "  location.href = \"/member/login_done.htm?ticket=\" + encodeURIComponent(e.data.ticket);\n"
      "});\n</script>";
  SendHtml(res, PageFrame("会员登录 - 阿里巴巴", body, false), false);
}

// The first view has no account, message or challenge, so the captcha row is hidden until a try
// has failed.
void LoginFrame(State& state, const Call& call, httplib::Response& res) {
  (void)call;
  SendHtml(res, FramePage(state, std::string(), std::string(), std::string()), false);
}

void LoginCheck(State& state, const Call& call, httplib::Response& res) {
  auto form = SplitFormBody(call.req.body);
  std::string account = AnyToUtf8(FormValue(form, "TPL_username"));
  std::string password = AnyToUtf8(FormValue(form, "TPL_password"));
  std::string code = FormValue(form, "TPL_checkcode");
  std::string challenge = FormValue(form, "captcha_challenge");

  MutexLock lock(state.mu);
  auto known = state.passwords.find(account);
  bool passwordOk = known != state.passwords.end() && known->second == password;
  if (!passwordOk) {
    if (!account.empty()) state.needCaptcha.insert(account);
    RecordLogin(state, account, false, "wrong_password");
    SendHtml(res, FramePage(state, account, "账户名或密码错误，请重新输入", NewCaptcha(state)),
             false);
    return;
  }
  if (state.needCaptcha.count(account) > 0) {
    auto expected = state.captchas.find(challenge);
    bool codeOk = expected != state.captchas.end() && !code.empty() &&
                  strcasecmp(expected->second.c_str(), code.c_str()) == 0;
    if (expected != state.captchas.end()) state.captchas.erase(expected);
    if (!codeOk) {
      RecordLogin(state, account, false, code.empty() ? "captcha_required" : "wrong_captcha");
      SendHtml(res,
               FramePage(state, account, code.empty() ? "请输入验证码" : "验证码错误，请重新输入",
                         NewCaptcha(state)),
               false);
      return;
    }
    state.needCaptcha.erase(account);
  }

  std::string token = state.RandomToken(32);
  Session session{account, state.RandomToken(12)};
  state.sessions[token] = session;
  std::string ticket = state.RandomToken(24);
  if (state.tickets.size() > 1000) state.tickets.clear();
  state.tickets[ticket] = token;
  RecordLogin(state, account, true, "ok");
  SetSessionCookies(state, call, token, session, res);

  std::string parent = state.Url(call, Site::Login, "");
  std::string done = state.Url(call, Site::Login, "/member/login_done.htm?ticket=") + ticket;
  std::string body =
      "<p class=\"ok\">登录成功，正在跳转...</p>\n<script>\n"
      "if (window.parent !== window) {\n"
      "  window.parent.postMessage({type: \"" +
      std::string(kLoginMessage) + "\", ticket: \"" + ticket + "\"}, \"" + JsEscape(parent) +
      "\");\n} else {\n  location.href = \"" + JsEscape(done) + "\";\n}\n</script>";
  SendHtml(res, PageFrame("登录成功", body, false), false);
}

void LoginDone(State& state, const Call& call, httplib::Response& res) {
  std::string ticket = call.Param("ticket");
  MutexLock lock(state.mu);
  auto found = state.tickets.find(ticket);
  if (found == state.tickets.end() || state.sessions.count(found->second) == 0) {
    SendHtml(
        res,
        PageFrame("登录",
                  "<p class=\"err\">登录已过期，请<a href=\"/member/signin.htm\">重新登录</a></p>",
                  false),
        false);
    return;
  }
  std::string token = found->second;
  state.tickets.erase(found);
  SetSessionCookies(state, call, token, state.sessions[token], res);
  res.set_redirect(state.Url(call, Site::Offer, "/offer/post/post_navigation.htm"));
}

void Signout(State& state, const Call& call, httplib::Response& res) {
  {
    MutexLock lock(state.mu);
    auto cookie = call.cookies.find(kSessionCookie);
    if (cookie != call.cookies.end()) state.sessions.erase(cookie->second);
  }
  ClearSessionCookies(state, call, res);
  SendHtml(res,
           PageFrame("退出登录",
                     "<p>您已安全退出。<a href=\"" +
                         HtmlEscape(state.Url(call, Site::Login, "/member/signin.htm")) +
                         "\">重新登录</a></p>",
                     false),
           false);
}

void CaptchaImage(State& state, const Call& call, httplib::Response& res) {
  std::string code;
  {
    MutexLock lock(state.mu);
    auto found = state.captchas.find(call.Param("c"));
    if (found != state.captchas.end()) {
      // A click on the picture asks for another code for the same form.
      if (!call.Param("renew").empty()) found->second = NewCaptchaCode(state);
      code = found->second;
    }
  }
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"36\" "
      "viewBox=\"0 0 100 36\">\n<rect width=\"100\" height=\"36\" fill=\"#f4f0e6\"/>\n"
      "<line x1=\"4\" y1=\"30\" x2=\"96\" y2=\"8\" stroke=\"#c9bd8f\" stroke-width=\"2\"/>\n<line "
      "x1=\"2\" y1=\"10\" x2=\"98\" y2=\"26\" stroke=\"#9fb8d8\"/>\n"
      "<text id=\"code\" x=\"50\" y=\"26\" text-anchor=\"middle\" font-family=\"monospace\" "
      "font-size=\"22\" font-weight=\"bold\" letter-spacing=\"4\" fill=\"#3a4a8a\">" +
      (code.empty() ? std::string("----") : code) + "</text>\n</svg>\n";
  res.set_header("Cache-Control", "no-store");
  res.set_content(svg, "image/svg+xml");
}

void PostNavigation(State& state, const Call& call, httplib::Response& res) {
  std::string account;
  {
    MutexLock lock(state.mu);
    if (const Session* session = state.FindSession(call)) account = session->account;
  }
  std::string body;
  if (account.empty()) {
    body = "<p>您还没有登录，请先<a href=\"" +
           HtmlEscape(state.Url(call, Site::Login, "/member/signin.htm")) + "\">登录</a>。</p>";
  } else {
    body =
        "<h2>欢迎光临我的阿里，" + HtmlEscape(account) + "！</h2>\n<ul>\n<li><a href=\"" +
        HtmlEscape(state.Url(call, Site::Offer, "/offer/post/fill_product_info.htm")) +
        "\">发布供应信息</a></li>\n<li><a href=\"" +
        HtmlEscape(state.Url(call, Site::Offer,
                             "/offer/manage.htm?show_type=valid&tracelog=work_1_m_orderManage")) +
        "\">管理供应信息</a></li>\n<li><a href=\"" +
        HtmlEscape(state.Url(call, Site::Album, "/album/album_list.htm")) +
        "\">我的相册</a></li>\n<li><a href=\"" +
        HtmlEscape(state.Url(call, Site::Login, "/member/signout.htm")) + "\">退出</a></li>\n</ul>";
  }
  SendHtml(res, PageFrame("我的阿里 - 发布导航", body, true), true);
}

void HomePage(State& state, const Call& call, httplib::Response& res) {
  std::string body =
      "<h2>阿里巴巴 1688 演示站</h2>\n<p>这是 Orvanta "
      "的演示市场，所有数据都只保存在本机内存中。</p>\n"
      "<ul>\n<li><a href=\"" +
      HtmlEscape(state.Url(call, Site::Login, "/member/signin.htm")) +
      "\">登录</a></li>\n<li><a href=\"" +
      HtmlEscape(state.Url(call, Site::Offer, "/offer/post/post_navigation.htm")) +
      "\">我的阿里</a></li>\n<li><a href=\"" +
      HtmlEscape(state.Url(call, Site::Offer, "/offer/post/fill_product_info.htm")) +
      "\">发布供应信息</a></li>\n</ul>";
  SendHtml(res, PageFrame("阿里巴巴 1688 演示站", body, false), false);
}

}  // namespace

// The frame, its form target and the captcha picture share the Member site because the form and
// picture use paths relative to the frame's host. SigninPage builds the frame's address for the
// same site, so the two must change together.
void AddLoginRoutes(std::vector<Route>& routes) {
  routes.push_back({Site::Login, "GET", "/member/signin.htm", SigninPage});
  routes.push_back({Site::Login, "GET", "/member/login_done.htm", LoginDone});
  routes.push_back({Site::Login, "GET", "/member/signout.htm", Signout});
  routes.push_back({Site::Member, "GET", "/member/login_frame.htm", LoginFrame});
  routes.push_back({Site::Member, "POST", "/member/login_check.htm", LoginCheck});
  routes.push_back({Site::Member, "GET", "/member/captcha.svg", CaptchaImage});
  routes.push_back({Site::Offer, "GET", "/offer/post/post_navigation.htm", PostNavigation});
  routes.push_back({Site::Home, "GET", "/", HomePage});
}

}  // namespace orvanta::demo

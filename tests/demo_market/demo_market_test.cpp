// The demo marketplace, driven over loopback HTTP the way the program and the browser use it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <regex>
#include <thread>

#include "demo_market/DemoMarket.h"
#include "platform/Encoding.h"

namespace orvanta::demo {
namespace {

class DemoMarketTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(market.Start()); }

  httplib::Result Get(const std::string& host, const std::string& target,
                      const std::string& cookie = std::string()) {
    httplib::Client client("127.0.0.1", market.Port());
    httplib::Headers headers{{"Host", host}};
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    return client.Get(target.c_str(), headers);
  }

  httplib::Result Post(const std::string& host, const std::string& target, const std::string& body,
                       const std::string& cookie = std::string()) {
    httplib::Client client("127.0.0.1", market.Port());
    httplib::Headers headers{{"Host", host}};
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    return client.Post(target.c_str(), headers, body, "application/x-www-form-urlencoded");
  }

  // Logs the demo account in through the login frame; returns "name=value; ..." of the cookies.
  std::string LogIn() {
    auto res = Post(hosts.MarketplaceMemberHost, "/member/login_check.htm",
                    "TPL_username=demo&TPL_password=demo123&TPL_checkcode=");
    EXPECT_TRUE(res);
    return res ? CookieText(*res) : std::string();
  }

  static std::vector<std::string> SetCookies(const httplib::Response& res) {
    std::vector<std::string> lines;
    auto range = res.headers.equal_range("Set-Cookie");
    for (auto it = range.first; it != range.second; ++it) lines.push_back(it->second);
    return lines;
  }

  static std::string CookieText(const httplib::Response& res) {
    std::string text;
    for (const std::string& line : SetCookies(res)) {
      if (!text.empty()) text += "; ";
      text += line.substr(0, line.find(';'));
    }
    return text;
  }

  DemoMarket market;
  Endpoints hosts = market.Hosts();
};

TEST_F(DemoMarketTest, EveryPageAnswersWithItsMarkers) {
  std::string session = LogIn();
  struct Case {
    std::string host, target, marker;
    bool gbk;
    bool withSession;
  };
  const std::vector<Case> cases = {
      {hosts.MarketplaceLoginHost, "/member/signin.htm", "<iframe", false, false},
      {hosts.MarketplaceLoginHost, "/member/signin.htm", "demo123", false, false},
      {hosts.MarketplaceMemberHost, "/member/login_frame.htm", "id=\"TPL_username_1\"", false,
       false},
      {hosts.MarketplaceMemberHost, "/member/login_frame.htm", "id=\"TPL_password_1\"", false,
       false},
      {hosts.MarketplaceMemberHost, "/member/login_frame.htm", "id=\"J_CodeInput_i\"", false,
       false},
      {hosts.MarketplaceMemberHost, "/member/login_frame.htm", "id=\"J_SubmitStatic\"", false,
       false},
      {hosts.MarketplaceOfferHost, "/offer/post/post_navigation.htm", "欢迎光临我的阿里", true,
       true},
      {hosts.MarketplaceOfferHost, "/offer/post/fill_product_info.htm", "name=\"subject\"", true,
       true},
      {hosts.MarketplaceOfferHost, "/offer/post/fill_product_info.htm", "id=\"offer-content_ifr\"",
       true, true},
      {hosts.MarketplaceOfferHost, "/offer/post/fill_product_info.htm",
       "name=\"_widget_data_post_\" value=\"true\"", true, true},
      {hosts.MarketplaceOfferHost, "/offer/post/fill_product_info.htm",
       ">同意协议条款，我要发布</a>", true, true},
      {hosts.MarketplaceOfferHost, "/offer/post/editor_content.htm", "contenteditable=\"true\"",
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + c.target + " " + c.marker);
    auto res = Get(c.host, c.target, c.withSession ? session : std::string());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    std::string page = c.gbk ? GbkToUtf8(res->body) : res->body;
    EXPECT_NE(page.find(c.marker), std::string::npos);
    if (c.gbk) {
      EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=GBK");
      EXPECT_FALSE(IsValidUtf8(res->body));  // really GBK bytes, not UTF-8 labelled GBK
    }
  }
}

TEST_F(DemoMarketTest, PagesOfOneSiteAreNotServedUnderAnotherHost) {
  auto res = Get(hosts.BaiduSearchHost, "/offer/post/fill_product_info.htm");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  // Under its own address every site is reachable by path.
  res = Get("127.0.0.1", "/member/signin.htm");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(DemoMarketTest, WelcomeTextOnlyWithValidSession) {
  for (const std::string& cookie : {std::string(), std::string("cookie2=forged")}) {
    auto res = Get(hosts.MarketplaceOfferHost, "/offer/post/post_navigation.htm", cookie);
    ASSERT_TRUE(res);
    EXPECT_EQ(GbkToUtf8(res->body).find("欢迎光临我的阿里"), std::string::npos) << cookie;
  }
}

TEST_F(DemoMarketTest, WrongPasswordRequiresTheCaptchaAndTheRightCodeLogsIn) {
  auto res = Post(hosts.MarketplaceMemberHost, "/member/login_check.htm",
                  "TPL_username=demo&TPL_password=wrong&TPL_checkcode=");
  ASSERT_TRUE(res);
  EXPECT_TRUE(SetCookies(*res).empty());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(res->body, m, std::regex("captcha\\.svg\\?c=(\\w+)")));
  std::string challenge = m[1];

  // The right password alone is not enough now.
  res =
      Post(hosts.MarketplaceMemberHost, "/member/login_check.htm",
           "TPL_username=demo&TPL_password=demo123&TPL_checkcode=&captcha_challenge=" + challenge);
  ASSERT_TRUE(res);
  EXPECT_TRUE(SetCookies(*res).empty());
  ASSERT_TRUE(std::regex_search(res->body, m, std::regex("captcha\\.svg\\?c=(\\w+)")));
  challenge = m[1];

  auto image = Get(hosts.MarketplaceMemberHost, "/member/captcha.svg?c=" + challenge);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->get_header_value("Content-Type"), "image/svg+xml");
  ASSERT_TRUE(std::regex_search(image->body, m, std::regex(">(\\w{4})</text>")));
  std::string code = m[1];

  res = Post(hosts.MarketplaceMemberHost, "/member/login_check.htm",
             "TPL_username=demo&TPL_password=demo123&TPL_checkcode=" + code +
                 "&captcha_challenge=" + challenge);
  ASSERT_TRUE(res);
  std::vector<std::string> cookies = SetCookies(*res);
  bool httpOnlySessionForDomain = false;
  bool hostOnly = false;
  for (const std::string& line : cookies) {
    if (line.rfind("cookie2=", 0) == 0 && line.find("HttpOnly") != std::string::npos &&
        line.find("Domain=.1688.com") != std::string::npos) {
      httpOnlySessionForDomain = true;
    }
    if (line.find("Domain=") == std::string::npos) hostOnly = true;
  }
  EXPECT_TRUE(httpOnlySessionForDomain);
  EXPECT_TRUE(hostOnly);

  auto welcome =
      Get(hosts.MarketplaceOfferHost, "/offer/post/post_navigation.htm", CookieText(*res));
  ASSERT_TRUE(welcome);
  EXPECT_NE(GbkToUtf8(welcome->body).find("欢迎光临我的阿里"), std::string::npos);

  // Signing out ends the session on the server too.
  auto out = Get(hosts.MarketplaceLoginHost, "/member/signout.htm", CookieText(*res));
  ASSERT_TRUE(out);
  welcome = Get(hosts.MarketplaceOfferHost, "/offer/post/post_navigation.htm", CookieText(*res));
  EXPECT_EQ(GbkToUtf8(welcome->body).find("欢迎光临我的阿里"), std::string::npos);
}

TEST_F(DemoMarketTest, OfferIsRecordedAndAcceptedOnlyWithSession) {
  market.SetSuccessText("发布好了");
  // As the program posts it: GBK percent-encoded, the pictures appended unencoded.
  std::string body = "_widget_data_post_=true&subject=" + std::string("%D6%D0%CE%C4+abc") +
                     "&details=%3Cp%3E%C3%E8%CA%F6%3C%2Fp%3E&price=5&&pictureUrl=http://img/a.jpg"
                     "&pictureUrl=http://img/b.jpg&";
  auto anonymous = Post(hosts.MarketplaceOfferHost, "/offer/post/fill_product_info.htm", body);
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(GbkToUtf8(anonymous->body).find("发布好了"), std::string::npos);

  auto res = Post(hosts.MarketplaceOfferHost, "/offer/post/fill_product_info.htm", body, LogIn());
  ASSERT_TRUE(res);
  EXPECT_NE(GbkToUtf8(res->body).find("发布好了"), std::string::npos);

  std::string record = market.RecordJson();
  EXPECT_NE(record.find("\"subject\":\"中文 abc\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"details\":\"<p>描述</p>\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"pictureUrl\":[\"http://img/a.jpg\",\"http://img/b.jpg\"]"),
            std::string::npos);
  EXPECT_NE(record.find("\"accepted\":true"), std::string::npos);
  EXPECT_NE(record.find("\"accepted\":false"), std::string::npos);

  // An empty subject is refused even with a session.
  res = Post(hosts.MarketplaceOfferHost, "/offer/post/fill_product_info.htm",
             "subject=&details=x&pictureUrl=http://img/a.jpg&", LogIn());
  ASSERT_TRUE(res);
  EXPECT_EQ(GbkToUtf8(res->body).find("发布好了"), std::string::npos);
}

TEST_F(DemoMarketTest, FaultsFailDelayAndStall) {
  market.SetFault("/offer/", Fault{Fault::Fail500, 0});
  auto res = Get(hosts.MarketplaceOfferHost, "/offer/post/post_navigation.htm");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  market.SetFault("/offer/", Fault{});
  res = Get(hosts.MarketplaceOfferHost, "/offer/post/post_navigation.htm");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(market.Requests().back().path, "/offer/post/post_navigation.htm");
  EXPECT_EQ(market.Requests().back().host, hosts.MarketplaceOfferHost);

  market.SetFault("/ping/", Fault{Fault::Stall, 0});
  std::thread client([this] {
    httplib::Client c("127.0.0.1", market.Port());
    c.set_read_timeout(60, 0);
    c.Post("/ping/RPC2", "x", "text/xml");
  });
  while (market.Requests().empty() || market.Requests().back().path != "/ping/RPC2") {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto start = std::chrono::steady_clock::now();
  market.Stop();
  auto took = std::chrono::steady_clock::now() - start;
  client.join();
  // Only catches a hang: the stalled request alone would hold for ten minutes.
  EXPECT_LT(took, std::chrono::seconds(30));
}

}  // namespace
}  // namespace orvanta::demo

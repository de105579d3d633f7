// The demo marketplace, driven over loopback HTTP the way the program and the browser use it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/regex.hpp>

#include <chrono>
#include <set>
#include <regex>
#include <thread>

#include "demo_market/DemoMarket.h"
#include "platform/Encoding.h"
#include "platform/TextUtil.h"
#include "publish/JournalEntry.h"
#include "publish/OfferComposer.h"
#include "tools/OfferListParser.h"

namespace orvanta::demo {
namespace {

// First page of the manage list; the paging test appends "&page=N" to reach the others.
constexpr const char* kManage = "/offer/manage.htm?show_type=valid&tracelog=work_1_m_orderManage";

// All matches of a pattern as the offer collection and the inclusion query run them.
std::vector<boost::smatch> MatchAll(const std::string& text, const std::string& pattern) {
  // The expression may be local because the results refer to the searched text, not to the
  // pattern.
  boost::regex re(pattern, boost::regex::perl | boost::regex::icase);
  return {boost::sregex_iterator(text.begin(), text.end(), re), boost::sregex_iterator()};
}

// The matches point into the text: it must outlive them.
std::vector<boost::smatch> MatchAll(std::string&&, const std::string&) = delete;

class DemoMarketTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running against a server that did not start.
  void SetUp() override { ASSERT_TRUE(market.Start()); }

  httplib::Result Get(const std::string& host, const std::string& target,
                      const std::string& cookie = std::string()) {
    // A new client per request carries no connection or cookie over from the one before.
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
    // The body goes out as given, so callers do their own percent-encoding and can send GBK bytes
    // the way the program does.
    return client.Post(target.c_str(), headers, body, "application/x-www-form-urlencoded");
  }

  // Logs the demo account in through the login frame; returns "name=value; ..." of the cookies.
  std::string LogIn() {
    auto res = Post(hosts.MarketplaceMemberHost, "/member/login_check.htm",
                    "TPL_username=demo&TPL_password=demo123&TPL_checkcode=");
    // Not an ASSERT, since that cannot be used in a function that returns a value; a failed login
    // request yields an empty cookie string instead.
    EXPECT_TRUE(res);
    return res ? CookieText(*res) : std::string();
  }

  static std::vector<std::string> SetCookies(const httplib::Response& res) {
    std::vector<std::string> lines;
    // A response may carry several Set-Cookie lines under the same key, and reading a single
    // header value would return just one of them.
    auto range = res.headers.equal_range("Set-Cookie");
    for (auto it = range.first; it != range.second; ++it) lines.push_back(it->second);
    return lines;
  }

  static std::string CookieText(const httplib::Response& res) {
    std::string text;
    for (const std::string& line : SetCookies(res)) {
      if (!text.empty()) text += "; ";
      // Attributes are cut off as a browser would do when sending: "a=1; Path=/" becomes "a=1". A
      // line without ";" is kept whole.
      text += line.substr(0, line.find(';'));
    }
    return text;
  }

  DemoMarket market;
  // Must stay declared after the market, because members are initialised in declaration order.
  // This runs before Start(), and the tests take only host names from it.
  Endpoints hosts = market.Hosts();
};

TEST_F(DemoMarketTest, EveryPageAnswersWithItsMarkers) {
  std::string session = LogIn();
  struct Case {
    std::string host, target, marker;
    bool gbk;
    bool withSession;
  };
  // A page may appear in several rows, one for each marker. The two flags say whether the page is
  // GBK and whether the request carries the login cookies.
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
      {hosts.MarketplaceOfferHost, kManage, "name=\"itemid[]\"", true, true},
      {hosts.MarketplaceAlbumHost, "/album/album_list.htm", "name=\"albumId\" value=\"1001\" />",
       true, true},
      {hosts.MarketplaceAlbumHost, "/album/image_list.htm?album_id=1001",
       "<input name='_csrf_token' type='hidden' value='", true, true},
      {hosts.PortalHost, "/member/my022.php", "id=\"portal_login\"", false, true},
      {hosts.BaiduSearchHost, "/s?q2=%61&lm=0&q6=demo.test", "百度为您找到相关结果约", false,
       false},
      {hosts.BaiduSearchHost, kUpdateInfoPath, "\"version\":\"1.0.0\"", false, false},
      {"127.0.0.1", kRecordPath, "\"offers\":[", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + c.target + " " + c.marker);
    auto res = Get(c.host, c.target, c.withSession ? session : std::string());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The markers are UTF-8 literals, so a GBK page has to be converted before the search.
    std::string page = c.gbk ? GbkToUtf8(res->body) : res->body;
    EXPECT_NE(page.find(c.marker), std::string::npos);
    if (c.gbk) {
      EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=GBK");
      EXPECT_FALSE(IsValidUtf8(res->body));  // really GBK bytes, not UTF-8 labelled GBK
    }
  }
}

TEST_F(DemoMarketTest, PagesOfOneSiteAreNotServedUnderAnotherHost) {
  // The path exists, but belongs to the offer site; the Host header alone turns it into a 404.
  auto res = Get(hosts.BaiduSearchHost, "/offer/post/fill_product_info.htm");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  // Under its own address every site is reachable by path.
  res = Get("127.0.0.1", "/member/signin.htm");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(DemoMarketTest, DemoEndpointsKeepTheRealNamesAndConnectToTheDemo) {
  Endpoints demo = DemoEndpoints(market);
  EXPECT_EQ(demo.MarketplaceOfferHost, Endpoints{}.MarketplaceOfferHost);
  EXPECT_EQ(demo.PortalHost, kDemoPortalHost);
  // The names stay real while the connection is redirected: the override carries the loopback
  // address and port, and the resolver rules below send the browser's *.1688.com requests to the
  // same place.
  EXPECT_EQ(demo.ConnectToOverride, "127.0.0.1:" + std::to_string(market.Port()));
  EXPECT_EQ(demo.UpdateServiceUrl, market.BaseUrl() + kUpdateInfoPath);
  EXPECT_NE(HostResolverRules(market).find("MAP *.1688.com " + demo.ConnectToOverride),
            std::string::npos);
}

TEST_F(DemoMarketTest, WelcomeTextOnlyWithValidSession) {
  // One request without a cookie and one with an invented session value; both must miss the
  // greeting, so the cookie's mere presence does not count.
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
  // A refused login is recognised by the absence of cookies, not by the status code.
  EXPECT_TRUE(SetCookies(*res).empty());
  std::smatch m;
  // The answer page shows the captcha image, and its address carries the challenge that the next
  // attempt has to send back.
  ASSERT_TRUE(std::regex_search(res->body, m, std::regex("captcha\\.svg\\?c=(\\w+)")));
  // Copied out at once: the match points into the response body, which the next request replaces.
  std::string challenge = m[1];

  // The right password alone is not enough now.
  res =
      Post(hosts.MarketplaceMemberHost, "/member/login_check.htm",
           "TPL_username=demo&TPL_password=demo123&TPL_checkcode=&captcha_challenge=" + challenge);
  ASSERT_TRUE(res);
  EXPECT_TRUE(SetCookies(*res).empty());
  ASSERT_TRUE(std::regex_search(res->body, m, std::regex("captcha\\.svg\\?c=(\\w+)")));
  // Taken again from the second refusal, because the code must be read from the image of the
  // challenge that is current now.
  challenge = m[1];

  auto image = Get(hosts.MarketplaceMemberHost, "/member/captcha.svg?c=" + challenge);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->get_header_value("Content-Type"), "image/svg+xml");
  // The image is SVG, so its four characters stand as plain text and the test can read them.
  ASSERT_TRUE(std::regex_search(image->body, m, std::regex(">(\\w{4})</text>")));
  std::string code = m[1];

  res = Post(hosts.MarketplaceMemberHost, "/member/login_check.htm",
             "TPL_username=demo&TPL_password=demo123&TPL_checkcode=" + code +
                 "&captcha_challenge=" + challenge);
  ASSERT_TRUE(res);
  std::vector<std::string> cookies = SetCookies(*res);
  // Two kinds of cookie are required: the session, hidden from page scripts and shared by all
  // hosts under .1688.com, and at least one without a Domain, which a browser returns only to the
  // host that set it.
  bool httpOnlySessionForDomain = false;
  bool hostOnly = false;
  for (const std::string& line : cookies) {
    // rfind with position 0 is a prefix test, so "cookie2=" must be the name and not part of
    // another cookie's value.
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
  // Sent first without a cookie: the answer lacks the success text, but the attempt still enters
  // the record as not accepted, which is checked further down.
  auto anonymous = Post(hosts.MarketplaceOfferHost, "/offer/post/fill_product_info.htm", body);
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(GbkToUtf8(anonymous->body).find("发布好了"), std::string::npos);

  auto res = Post(hosts.MarketplaceOfferHost, "/offer/post/fill_product_info.htm", body, LogIn());
  ASSERT_TRUE(res);
  EXPECT_NE(GbkToUtf8(res->body).find("发布好了"), std::string::npos);

  std::string record = market.RecordJson();
  // The record is UTF-8: the percent groups are decoded as GBK and "+" becomes a blank, so
  // "%D6%D0%CE%C4+abc" reads "中文 abc".
  EXPECT_NE(record.find("\"subject\":\"中文 abc\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"details\":\"<p>描述</p>\""), std::string::npos) << record;
  // The repeated field becomes an array in posting order, and the empty parts between "&&" and
  // after the last "&" do no harm.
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
  // The key "/offer/" covers the longer path requested next. Setting a fault under the same key
  // again replaces the earlier one.
  market.SetFault("/offer/", Fault{Fault::Fail500, 0});
  auto res = Get(hosts.MarketplaceOfferHost, "/offer/post/post_navigation.htm");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 500);
  market.SetFault("/offer/", Fault{Fault::Slow, 20});  // a delay, then the real answer
  res = Get(hosts.MarketplaceOfferHost, "/offer/post/post_navigation.htm");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(market.Requests().back().path, "/offer/post/post_navigation.htm");
  EXPECT_EQ(market.Requests().back().host, hosts.MarketplaceOfferHost);

  market.SetFault("/ping/", Fault{Fault::Stall, 0});
  // The stalled request needs its own thread, since Post returns only when the server answers or
  // the connection ends.
  std::thread client([this] {
    httplib::Client c("127.0.0.1", market.Port());
    // Longer than the 30 seconds allowed for Stop() below, so the client does not give up first
    // and release the stalled request itself.
    c.set_read_timeout(60, 0);
    c.Post("/ping/RPC2", "x", "text/xml");
  });
  // Stop() must meet a request that has already arrived; stopping earlier would not test the
  // stall.
  while (market.Requests().empty() || market.Requests().back().path != "/ping/RPC2") {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto start = std::chrono::steady_clock::now();
  market.Stop();
  auto took = std::chrono::steady_clock::now() - start;
  // Possible only after Stop() has ended the stalled request, and needed before the thread object
  // goes out of scope, because destroying a joinable thread terminates the program.
  client.join();
  // Only catches a hang: the stalled request alone would hold for ten minutes.
  EXPECT_LT(took, std::chrono::seconds(30));
}

TEST_F(DemoMarketTest, ManageRowsMatchTheCollectionPatternsAcrossPages) {
  std::string session = LogIn();
  auto posted = Post(hosts.MarketplaceOfferHost, "/offer/post/fill_product_info.htm",
                     "subject=New+offer&details=d&pictureUrl=http://i/a.jpg&", session);
  ASSERT_TRUE(posted);
  // The lazy [\s\S]*? runs across line breaks and stops at the first </tr>, so each match is a
  // single row.
  const std::string row =
      "<tr onmouseover=\"this.className='on';\" onmouseout=\"this.className='';\" "
      "align=\"center\">[\\s\\S]*?</tr>";
  // Three groups are captured in each row: the offer id, the title and the date.
  const std::string date =
      "[\\s\\S]*?name=\"itemid\\[\\]\" value=\"([\\s\\S]*?)\"[\\s\\S]*?target=\"_blank\" "
      "class=\"t\">([\\s\\S]*?)</a>[\\s\\S]*?title=\"[\\s\\S]*?\">([\\s\\S]*?)</td>";
  std::set<std::string> ids;
  for (int page = 1; page <= 3; ++page) {
    auto res = Get(hosts.MarketplaceOfferHost,
                   kManage + std::string("&page=") + std::to_string(page), session);
    ASSERT_TRUE(res);
    std::string text = GbkToUtf8(res->body);
    auto rows = MatchAll(text, row);
    // Twenty rows fill a page, so the 46 offers, the one just posted included, fall into 20, 20
    // and 6.
    EXPECT_EQ(rows.size(), page < 3 ? 20u : 6u) << page;
    for (const auto& r : rows) {
      // Named because the cell matches point into it; passing r.str() directly would pick the
      // deleted overload.
      const std::string rowText = r.str();
      auto cells = MatchAll(rowText, date);
      ASSERT_EQ(cells.size(), 1u);
      EXPECT_FALSE(cells[0].str(1).empty());
      EXPECT_TRUE(boost::regex_match(cells[0].str(3), boost::regex("\\d{4}-\\d\\d-\\d\\d")));
      // The set is still empty only at the very first row of page 1.
      if (page == 1 && ids.empty()) {
        EXPECT_EQ(cells[0].str(2), "New offer");  // newest first
      }
      ids.insert(cells[0].str(1));
    }
  }
  // An offer listed on two pages would count once here, so 46 shows that the pages neither overlap
  // nor skip a row.
  EXPECT_EQ(ids.size(), 46u);

  // Without a live portal login the portal sends deletions to its login form, also with a
  // portal cookie whose login has ended.
  std::string first = *ids.begin();
  const std::string deleteFirst = "/member/my022.php?mid=5&action=delete&itemid=" + first;
  // The portal has its own login and cookies, separate from the marketplace session used above.
  auto portalLogin =
      Post(hosts.PortalHost, "/member/my022.php?action=login", "username=demo&password=demo123");
  ASSERT_TRUE(portalLogin);
  const std::string portal = CookieText(*portalLogin);
  // Ends the logins on the server while the test keeps the cookie, which gives the second case of
  // the loop: a cookie that was once good.
  market.ExpirePortalSessions();
  for (const std::string& cookie : {std::string(), portal}) {
    auto refused = Get(hosts.PortalHost, deleteFirst, cookie);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 302);
    // The address is relative, so a browser resolves it against /member/.
    EXPECT_EQ(refused->get_header_value("Location"), "my022.php?action=login");
  }
  auto login = Get(hosts.PortalHost, "/member/my022.php?action=login", portal);
  EXPECT_NE(GbkToUtf8(login->body).find("type=\"password\""), std::string::npos);

  // A deletion through the portal takes the offer off the list and is recorded.
  portalLogin =
      Post(hosts.PortalHost, "/member/my022.php?action=login", "username=demo&password=demo123");
  // A new login is needed because the earlier one was expired; the deletion and both refreshes
  // below use this cookie.
  const std::string portalSession = CookieText(*portalLogin);
  auto del = Get(hosts.PortalHost, deleteFirst, portalSession);
  ASSERT_TRUE(del);
  EXPECT_NE(GbkToUtf8(del->body).find("删除成功"), std::string::npos);
  auto page1 = Get(hosts.MarketplaceOfferHost, kManage, session);
  EXPECT_EQ(page1->body.find("value=\"" + first + "\""), std::string::npos);
  EXPECT_NE(market.RecordJson().find("\"itemid\":\"" + first + "\",\"mid\":\"5\""),
            std::string::npos);

  // Refresh: a redirect for a known offer; for an unknown one the portal's refusal alert, which
  // sends the browser back.
  const std::string refreshPath = "/member/my022.php?mid=5&status=3&action=refresh";
  // The greatest id is still listed, since only the smallest one was deleted.
  auto refresh = Post(hosts.PortalHost, refreshPath, "itemid[]=" + *ids.rbegin(), portalSession);
  ASSERT_TRUE(refresh);
  EXPECT_EQ(refresh->status, 302);
  // The offer deleted above now serves as the unknown one. The refusal arrives with status 200, so
  // only the page text tells it from a success.
  refresh = Post(hosts.PortalHost, refreshPath, "itemid[]=" + first, portalSession);
  ASSERT_TRUE(refresh);
  EXPECT_EQ(refresh->status, 200);
  EXPECT_NE(GbkToUtf8(refresh->body).find("alert('信息不存在或已被删除');history.back();"),
            std::string::npos);
}

TEST_F(DemoMarketTest, AReceivedOfferIsListedUnderTheIdItsAnswerNamesUntilDropped) {
  const std::string session = LogIn();
  auto posted =
      Post(hosts.MarketplaceOfferHost, "/offer/post/fill_product_info.htm",
           "subject=" + FormEncode("螺丝 M6") + "&details=d&pictureUrl=http://i/a.jpg&", session);
  ASSERT_TRUE(posted);
  const std::string id = ReadOfferId(GbkToUtf8(posted->body));
  ASSERT_FALSE(id.empty());
  // Fetches the page anew on each call, so it shows the list before and after the drop. A failed
  // request gives an empty list, which the checks below report.
  const auto listed = [&] {
    auto page = Get(hosts.MarketplaceOfferHost, kManage, session);
    return page ? ParseOfferPageGbk(page->body) : std::vector<ParsedOffer>();
  };
  std::vector<ParsedOffer> offers = listed();
  ASSERT_FALSE(offers.empty());
  // The newest offer comes first, so the one just posted must carry the id that its answer page
  // named.
  EXPECT_EQ(offers[0].id, id);
  EXPECT_EQ(offers[0].title, "螺丝 M6");

  EXPECT_TRUE(market.DropOffer(id));
  offers = listed();
  EXPECT_EQ(offers.size(), 20u);  // the next offer moved up, the list still reads
  for (const ParsedOffer& offer : offers) EXPECT_NE(offer.id, id);
  auto detail = Get(hosts.MarketplaceOfferHost, "/offer/detail.htm?offerId=" + id, session);
  ASSERT_TRUE(detail);
  EXPECT_NE(GbkToUtf8(detail->body).find("该信息不存在或已删除"), std::string::npos);
  // The second drop finds nothing and says so with false.
  EXPECT_FALSE(market.DropOffer(id));
}

TEST_F(DemoMarketTest, AlbumImagesNeedTheSessionToken) {
  std::string session = LogIn();
  auto list = Get(hosts.MarketplaceAlbumHost, "/album/album_list.htm", session);
  ASSERT_TRUE(list);
  // The pattern is plain ASCII, which GBK leaves unchanged, so the page is searched without
  // conversion.
  auto albums =
      MatchAll(list->body, "<input type=\"hidden\" name=\"albumId\" value=\"([\\s\\S]*?)\" />");
  ASSERT_EQ(albums.size(), 2u);
  std::string album = albums[0].str(1);
  auto page = Get(hosts.MarketplaceAlbumHost, "/album/image_list.htm?album_id=" + album, session);
  ASSERT_TRUE(page);
  // The token is printed into the image page of the logged-in session and has to be sent back with
  // the list request.
  auto tokens =
      MatchAll(page->body, "<input name='_csrf_token' type='hidden' value='([\\s\\S]*?)'>");
  ASSERT_FALSE(tokens.empty());

  const std::string target =
      "/album/ajax/image_detail_list.json?_input_charset=UTF-8&_ts=1395339363231&opts=imgOriginal";
  // Both requests carry the same valid session and differ in the token alone, so a refusal can be
  // put down to the token.
  for (const std::string& token : std::vector<std::string>{tokens[0].str(1), "forged"}) {
    auto res = Post(
        hosts.MarketplaceAlbumHost, target,
        "_csrf_token=" + token + "&album_id=" + album + "&source=picman&start=1&end=100", session);
    ASSERT_TRUE(res);
    size_t images = MatchAll(res->body, "\"imgOriginal\":\"http://[^\"]+\"").size();
    if (token == "forged") {
      EXPECT_EQ(res->body.find("dataList"), std::string::npos);
    } else {
      // The request asks for 1 to 100, so the answer stops at the requested end although the album
      // holds more.
      EXPECT_EQ(images, 100u);  // of 150
    }
  }
}

TEST_F(DemoMarketTest, PingAnswersZeroOnlyForAWellFormedExtendedPing) {
  const std::string good =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><methodCall>\r\n<methodName>weblogUpdates."
      "extendedPing</methodName>\r\n<params>\r\n<param>\r\n<value><string>RUzed</string></value>"
      "\r\n</param>\r\n<param>\r\n<value><string>http://portal.demo.test/</string></value>\r\n"
      "</param>\r\n<param>\r\n<value><string>http://portal.demo.test/member/my022.php?action="
      "delete&amp;itemid=7</string></value>\r\n</param>\r\n<param>\r\n<value><string></string>"
      "</value>\r\n</param>\r\n</params>\r\n</methodCall>\r\n";
  struct Case {
    std::string body, answer;
  };
  // 0 means accepted and 1 refused. The second body is cut off after its first tag; the third is
  // complete but calls the plain ping method with the extended parameters.
  for (const Case& c : {Case{good, "<int>0</int>"}, Case{"<methodCall>", "<int>1</int>"},
                        Case{ReplaceAll(good, "extendedPing", "ping"), "<int>1</int>"}}) {
    auto res = Post(hosts.BaiduPingHost, "/ping/RPC2", c.body);
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find(c.answer), std::string::npos) << c.body;
  }
  // The record holds the address with "&amp;" turned back into "&", so the XML was decoded and not
  // copied as it came.
  EXPECT_NE(
      market.RecordJson().find(
          "\"articleUrl\":\"http://portal.demo.test/member/my022.php?action=delete&itemid=7\""),
      std::string::npos);
}

TEST_F(DemoMarketTest, SearchCountsDifferPerPeriod) {
  std::set<std::string> counts;
  // The lm value selects the period, with 0 for no limit as in the real search address.
  for (const char* lm : {"0", "360", "30", "7", "1"}) {
    // The keyword 中文 as GBK percent groups, the way the inclusion query sends it.
    auto res = Get(hosts.BaiduSearchHost, std::string("/s?q1=&q2=%D6%D0%CE%C4&q3=&q4=&rn=10&lm=") +
                                              lm + "&ct=0&ft=&q5=&q6=demo.test&tn=baiduadv");
    ASSERT_TRUE(res);
    // Group 1 is the text between the fixed words, the number together with any prefix such as
    // "约".
    auto found = MatchAll(res->body, "百度为您找到相关结果([\\s\\S]*?)个");
    ASSERT_EQ(found.size(), 1u) << lm;
    if (std::string(lm) == "0") {
      // Thousands must be grouped in threes: "约1,234,567" matches, "约1234" does not.
      EXPECT_TRUE(boost::regex_match(found[0].str(1), boost::regex("约\\d{1,3}(,\\d{3})*")));
    }
    EXPECT_NE(res->body.find("中文"), std::string::npos);
    counts.insert(found[0].str(1));
  }
  // The texts are compared as a set, so two periods with the same count would leave fewer than
  // five.
  EXPECT_EQ(counts.size(), 5u);
}

}  // namespace
}  // namespace orvanta::demo

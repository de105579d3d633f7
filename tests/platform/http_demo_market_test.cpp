// The HTTP client against the demo marketplace, reached under the real host names through the
// connect-to override: a login whose cookies arrive over a redirect chain, the session carried to
// marketplace hosts only, and the logout's "deleted" cookies emptying the session.
#include <gtest/gtest.h>

#include "demo_market/DemoMarket.h"
#include "platform/Encoding.h"
#include "platform/HttpClient.h"
#include "support/DemoLogin.h"

namespace orvanta {
namespace {

TEST(HttpClientDemoMarket, LoginConfirmationAndLogoutThroughTheSession) {
  demo::DemoMarket market;
  ASSERT_TRUE(market.Start());
  const Endpoints endpoints = demo::DemoEndpoints(market);
  SessionCookie session;
  HttpClient client(endpoints, session);

  HttpResponse answer = testing::LogInToDemo(client, endpoints);
  ASSERT_TRUE(answer.Ok()) << answer.error;
  const std::string ticket = TextBetween(answer.body, "ticket: #引号", "#引号");
  ASSERT_FALSE(ticket.empty()) << answer.body;
  EXPECT_NE(session.Text().find("cookie2="), std::string::npos);

  // login_done sets the cookies again and redirects to the confirmation page on the offer host.
  HttpRequestOptions done;
  done.url = "http://" + endpoints.MarketplaceLoginHost + "/member/login_done.htm?ticket=" + ticket;
  done.useSession = true;
  HttpResponse confirmed = client.Request(done);
  EXPECT_EQ(confirmed.status, 200);
  EXPECT_EQ(confirmed.finalUrl,
            "http://" + endpoints.MarketplaceOfferHost + "/offer/post/post_navigation.htm");
  EXPECT_NE(GbkToUtf8(confirmed.body).find("欢迎光临我的阿里"), std::string::npos);
  const std::string cookies = session.Text();
  for (const char* name : {"cookie2=", "_nk_=", "_tb_token_=", "lid="}) {
    EXPECT_NE(cookies.find(name), std::string::npos) << name << " in " << cookies;
  }

  // A search-engine request with the session sends no marketplace cookie.
  HttpRequestOptions search;
  search.url = "http://" + endpoints.BaiduSearchHost + "/s?wd=test";
  search.useSession = true;
  (void)client.Request(search);
  bool searched = false;
  for (const demo::RecordedRequest& r : market.Requests()) {
    if (r.host == endpoints.BaiduSearchHost) {
      searched = true;
      EXPECT_EQ(r.cookie, "");
    }
    if (r.path == "/offer/post/post_navigation.htm") {
      EXPECT_NE(r.cookie.find("cookie2="), std::string::npos);
    }
  }
  EXPECT_TRUE(searched);
  EXPECT_EQ(session.Text(), cookies);

  HttpRequestOptions logout;
  logout.url = "http://" + endpoints.MarketplaceLoginHost + "/member/signout.htm";
  logout.useSession = true;
  EXPECT_TRUE(client.Request(logout).Ok());
  EXPECT_EQ(session.Text(), "");

  HttpRequestOptions check;
  check.url = "http://" + endpoints.MarketplaceOfferHost + "/offer/post/post_navigation.htm";
  check.useSession = true;
  EXPECT_EQ(GbkToUtf8(client.Request(check).body).find("欢迎光临我的阿里"), std::string::npos);
  market.Stop();
}

}  // namespace
}  // namespace orvanta

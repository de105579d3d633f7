// Test helpers of the offer tools: a running demo marketplace with a logged-in session, a fake
// clock for the pauses, and the status texts the operations wrote.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "demo_market/DemoMarket.h"
#include "platform/HttpClient.h"
#include "support/FakeClock.h"
#include "tools/OfferActions.h"
#include "support/DemoLogin.h"

namespace orvanta::testing {

class ToolsDemo {
 public:
  ToolsDemo() : endpoints_(Started()), client_(endpoints_, session_) {}

  // Logs the session in (marketplace cookies in `session`).
  void LogIn() {
    ASSERT_TRUE(testing::LogInToDemo(client_, endpoints_).Ok());
    ASSERT_NE(session_.Text().find("cookie2="), std::string::npos);
  }

  // The portal's own cookie text after a portal login.
  std::string PortalLogIn() {
    HttpRequestOptions login;
    login.url = "http://" + endpoints_.PortalHost + "/member/my022.php?action=login";
    login.method = HttpMethod::Post;
    login.body = "username=demo&password=demo123";
    login.noRedirect = true;
    HttpResponse r = client_.Request(login);
    EXPECT_EQ(r.status, 302) << r.error;
    EXPECT_NE(r.cookies.find("portal_sid="), std::string::npos);
    return r.cookies;
  }

  // Publishes `n` more offers (the demo lists them first).
  void Publish(int n) {
    for (int i = 0; i < n; ++i) {
      HttpRequestOptions post;
      post.url = endpoints_.OfferFormAddress();
      post.method = HttpMethod::Post;
      post.body =
          "subject=extra" + std::to_string(i) + "&details=d&pictureUrl=http%3A%2F%2Fa%2Fb.jpg";
      post.useSession = true;
      ASSERT_EQ(client_.Request(post).status, 200);
    }
  }

  ToolsContext Context() {
    return ToolsContext{client_, endpoints_, clock_, [this](const std::string& text) {
                          std::lock_guard lock(mutex_);
                          statuses_.push_back(text);
                        }};
  }

  std::vector<std::string> Statuses() {
    std::lock_guard lock(mutex_);
    return statuses_;
  }

  demo::DemoMarket market;
  const Endpoints& endpoints() const { return endpoints_; }
  HttpClient& client() { return client_; }
  FakeClock& clock() { return clock_; }

 private:
  Endpoints Started() {
    EXPECT_TRUE(market.Start());
    return demo::DemoEndpoints(market);
  }

  Endpoints endpoints_;
  SessionCookie session_;
  HttpClient client_;
  FakeClock clock_;
  std::mutex mutex_;
  std::vector<std::string> statuses_;
};

}  // namespace orvanta::testing

// A demo marketplace started and a session logged in to it with the demo account, the way the
// login page's form posts it (the browser login has tests of its own). Header-only: the tests
// that use it link the demo marketplace.
#pragma once

#include <string>

#include "demo_market/DemoMarket.h"
#include "market/LoginState.h"
#include "platform/Endpoints.h"
#include "platform/HttpClient.h"

namespace orvanta::testing {

// The marketplace's answer to the login post; on success the client's SessionCookie holds the
// session cookies.
inline HttpResponse LogInToDemo(HttpClient& client, const Endpoints& endpoints) {
  HttpRequestOptions login;
  login.url = "http://" + endpoints.MarketplaceMemberHost + "/member/login_check.htm";
  login.method = HttpMethod::Post;
  login.body =
      std::string("TPL_username=") + demo::kDemoAccount + "&TPL_password=" + demo::kDemoPassword;
  login.useSession = true;
  return client.Request(login);
}

// Logs `session` in to the demo marketplace that `endpoints` point at. With `login`, the login
// is also marked confirmed, as the program marks it once the marketplace has welcomed the
// seller. False when the marketplace refused.
[[nodiscard]] inline bool LogInToDemo(const Endpoints& endpoints, SessionCookie& session,
                                      LoginState* login = nullptr) {
  HttpClient client(endpoints, session);
  if (!LogInToDemo(client, endpoints).Ok()) return false;
  if (login) login->SetLoginConfirmed(true);
  return true;
}

// A demo marketplace of the test's own on 127.0.0.1, the endpoints aimed at it and a session
// logged in to it:
//   testing::DemoSession site;
//   ASSERT_TRUE(site.Start());
//   auto& [market, endpoints, session] = site;
//   HttpClient client = site.Client();
struct DemoSession {
  // Starts the marketplace and logs the session in; false when either fails.
  [[nodiscard]] bool Start() {
    if (!market.Start()) return false;
    endpoints = demo::DemoEndpoints(market);
    return LogInToDemo(endpoints, session);
  }
  // A client that sends the logged-in session.
  [[nodiscard]] HttpClient Client() { return HttpClient(endpoints, session); }

  demo::DemoMarket market;
  Endpoints endpoints;
  SessionCookie session;
};

}  // namespace orvanta::testing

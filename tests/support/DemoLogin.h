// Logs an HTTP client's session in to a running demo marketplace with the demo account, the way
// the login page's form posts it. Header-only: the tests that use it link the demo marketplace.
#pragma once

#include <string>

#include "demo_market/DemoMarket.h"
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

}  // namespace orvanta::testing

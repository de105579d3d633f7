// The marketplace session as the panels that talk to the marketplace see it: the endpoints (the
// start's, and the ones in effect now with what the settings window saved since), the session's
// cookie, the login state and the mirror of the embedded browser's cookies, and an HTTP client
// for that session. A view onto the process-wide objects, made once at start beside them and
// handed to the panels, so a panel's constructor says it talks to the marketplace and nothing
// more.
//
// Thread-safety: the referenced objects guard themselves; the start endpoints never change after
// start, so any thread may read them.
#pragma once

#include <memory>

#include "market/LoginState.h"
#include "market/MarketState.h"
#include "platform/Cookies.h"
#include "platform/EndpointSettings.h"
#include "platform/Endpoints.h"
#include "platform/HttpClient.h"

namespace orvanta {

class MarketSession {
 public:
  // Every reference must outlive the session.
  MarketSession(const Endpoints& startEndpoints, const EndpointSettings& settings,
                SessionCookie& cookie, MarketState& market)
      : start_(startEndpoints), settings_(settings), cookie_(cookie), market_(market) {}

  // The endpoints as start-up settled them.
  [[nodiscard]] const Endpoints& StartEndpoints() const { return start_; }
  // The endpoints in effect now (the start's, with what the settings window saved since).
  [[nodiscard]] Endpoints CurrentEndpoints() const { return settings_.Effective(start_); }
  [[nodiscard]] SessionCookie& Cookie() const { return cookie_; }
  [[nodiscard]] LoginState& Login() const { return market_.login; }
  [[nodiscard]] BrowserCookieJar& BrowserCookies() const { return market_.browserCookies; }
  // The captured offer body, the login flags and the browser cookies' mirror together (the
  // browser profile keeps them).
  [[nodiscard]] MarketState& Market() const { return market_; }
  [[nodiscard]] bool LoggedIn() const { return IsLoggedIn(market_.login, cookie_); }
  // A client that sends this session's cookie, on the start's endpoints.
  [[nodiscard]] HttpClient Client() const { return HttpClient(start_, cookie_); }
  [[nodiscard]] std::shared_ptr<HttpClient> SharedClient() const {
    return std::make_shared<HttpClient>(start_, cookie_);
  }

 private:
  const Endpoints& start_;
  const EndpointSettings& settings_;
  SessionCookie& cookie_;
  MarketState& market_;
};

}  // namespace orvanta

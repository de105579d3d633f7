// Process-wide state of the marketplace access: the captured offer body, the login flags and the
// mirror of the embedded browser's cookies. One instance lives as long as the process.
//
// Thread-safety: each member guards itself.
#pragma once

#include "market/BrowserCookieJar.h"
#include "market/CapturedOfferPost.h"
#include "market/LoginState.h"

namespace orvanta {

struct MarketState {
  CapturedOfferPost capturedOfferPost;
  LoginState login;
  BrowserCookieJar browserCookies;
};

}  // namespace orvanta

// The persistent cookies that the browser engine keeps in its profile folder (the "Cookies"
// SQLite file). The engine goes on sending cookies saved by an earlier run but does not report
// them again, so the cookie mirror is primed from this file when the profile is created, before
// the engine opens it.
//
// Read-only; a missing, locked or foreign file gives no cookies. Session cookies (no expiry),
// expired cookies and values the engine stored encrypted are skipped. Thread-safe (no state).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "market/BrowserCookieJar.h"

namespace orvanta {

[[nodiscard]] std::vector<BrowserCookie> ReadStoredBrowserCookies(const std::string& cookieFile,
                                                                  std::int64_t nowUtc);

}  // namespace orvanta

// A mirror of the embedded browser's cookie store (HttpOnly cookies included), fed by the
// browser's cookie-added and cookie-removed notifications, so that any thread can read the
// browser's cookies for a host without touching the browser.
//
// `ReadBrowserCookies` semantics: the cookies the browser would send with a request to
// "http://" + host + "/": host-only cookies of exactly that host, domain cookies of the host or a
// parent domain, path "/" (or none), not Secure, not expired; in normal cookie-text form.
//
// Thread-safety: every member may be called from any thread (one mutex inside).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ThreadAnnotations.h"

namespace orvanta {

struct BrowserCookie {
  std::string name;
  std::string value;
  std::string domain;  // as the store reports it: ".example.com" for a domain cookie
  std::string path;
  bool httpOnly = false;
  bool secure = false;
  std::int64_t expiresUtc = 0;  // seconds since the epoch; 0 for a session cookie

  // Same cookie in the store's sense: name, domain and path.
  [[nodiscard]] bool SameKey(const BrowserCookie& other) const;
};

class BrowserCookieJar {
 public:
  // Adds or replaces (same name, domain and path).
  void Add(BrowserCookie cookie);
  void Remove(const BrowserCookie& cookie);
  void Clear();

  // The cookie text for "http://" + host (see above). `nowUtc` decides expiry.
  [[nodiscard]] std::string ReadBrowserCookies(std::string_view host, std::int64_t nowUtc) const;
  // The cookies to delete for `ExpireBrowserCookies(host)`: every stored cookie whose name is
  // among those `ReadBrowserCookies(host)` returns and whose domain is the host or its root
  // domain (with or without the leading dot). They are removed from the mirror at once, so the
  // next read no longer sees them while the browser deletes them.
  [[nodiscard]] std::vector<BrowserCookie> TakeForExpiry(std::string_view host,
                                                         std::int64_t nowUtc);

  [[nodiscard]] std::vector<BrowserCookie> All() const;

 private:
  std::vector<const BrowserCookie*> MatchingLocked(std::string_view host, std::int64_t nowUtc) const
      REQUIRES(mutex_);

  mutable Mutex mutex_;
  std::vector<BrowserCookie> cookies_ GUARDED_BY(mutex_);  // in order of arrival
};

}  // namespace orvanta

// Cookie texts and the marketplace session cookie.
//
// A cookie text is "name=value" items separated by ";". There is no cookie store beyond these
// texts: domains, paths and expiry dates are not tracked. After a merge a cookie text is in
// normal form: no blanks, items joined by "; ", no exact duplicate item, no empty item, no item
// ending in "=deleted".
//
// The free functions are pure and thread-safe. `SessionCookie` guards itself with a mutex; every
// member may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ThreadAnnotations.h"

namespace orvanta {

// Merges cookie text `newer` into `older`: first the items of `newer` in order, then each item of
// `older` whose name is not taken yet (of two old items with one name only the first survives).
// Items whose value is "deleted" are then dropped, so "x=deleted" removes x. Both variables get
// their blank-free form (ASCII and full-width spaces removed); `older` also receives the result,
// which is returned. Linear in the size of both texts.
std::string MergeCookies(std::string& older, std::string& newer);

// The same merge for callers that keep their inputs: returns what MergeCookies would store in
// `older`.
[[nodiscard]] std::string MergedCookies(std::string_view older, std::string_view newer);

// The text after the first occurrence of `startMarker` (searched from the 1-based position
// `from`) and before the next occurrence of `endMarker`; empty when either is missing. In both
// markers "#引号" stands for a double quote. ASCII letters match in either case unless
// `caseSensitive`.
[[nodiscard]] std::string TextBetween(std::string_view text, std::string_view startMarker,
                                      std::string_view endMarker, long from = 1,
                                      bool caseSensitive = false);

// The last two labels of an address's host, without port: "a.b.example.com:8080/x" gives
// "example.com". Scheme and path are optional.
[[nodiscard]] std::string RootDomain(std::string_view address);

// The cookie text set by a block of response header lines (CR LF separated): for each
// "Set-Cookie:" line (header name in any letter case) the name=value pair before the first ";"
// (the whole value when there is no ";"), trimmed; joined with "; ". Not yet merged.
[[nodiscard]] std::string CollectSetCookies(std::string_view headerLines);

// The process-wide cookie text of the marketplace session: empty at start, filled by the login,
// updated by every marketplace request, emptied by the logout.
//
// Requests read a snapshot, talk to the server without holding the lock, and then merge what the
// server set under the lock, so concurrent requests never lose each other's updates. A snapshot
// carries a generation that `Set` and `Clear` advance: a request that started before a logout or
// a new login cannot bring the old session's cookies back.
class SessionCookie {
 public:
  struct Snapshot {
    std::string text;
    std::uint64_t generation = 0;
  };

  SessionCookie() = default;
  SessionCookie(const SessionCookie&) = delete;
  SessionCookie& operator=(const SessionCookie&) = delete;

  [[nodiscard]] std::string Text() const;
  [[nodiscard]] Snapshot Read() const;
  [[nodiscard]] bool Empty() const;

  // Replaces the session (login); the text is brought into normal form.
  void Set(std::string text);
  // Ends the session (logout).
  void Clear();

  // Merges cookies that a response set into the session, unless the session was replaced since
  // `generation` was read. Returns false (and changes nothing) when it was.
  bool MergeFromResponse(std::uint64_t generation, std::string_view setCookies);

 private:
  mutable Mutex mutex_;
  std::string text_ GUARDED_BY(mutex_);
  std::uint64_t generation_ GUARDED_BY(mutex_) = 0;
};

}  // namespace orvanta

// The update service's answer and the rules applied to it, without Qt.
//
// The service answers a GET with a JSON object {"version","notes","url","forced"}. The answer is
// untrusted: it is bounded, parsed with json-c, and anything that is not such an object (or has
// no text "version") counts as no answer, so start-up simply goes on. A download address is only
// ever handed to the system browser, and only when it is an http or https address.
//
// Thread-safety: plain functions; FetchUpdateInfo may run on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace orvanta {

struct UpdateInfo {
  std::string version;  // latest version text
  std::string notes;    // release notes, line breaks as sent (CR LF)
  std::string url;      // download page address
  bool forced = false;  // the user may not postpone the update
};

// Time-out of the update request: start-up never waits longer for the service.
inline constexpr int kUpdateTimeoutSeconds = 3;
// Larger answers are refused.
inline constexpr std::size_t kMaxUpdateAnswerBytes = 64 * 1024;

// The parsed answer; nullopt for anything but a JSON object with a text "version". A missing or
// mistyped "notes"/"url" reads as empty, "forced" is true only for JSON true.
[[nodiscard]] std::optional<UpdateInfo> ParseUpdateInfo(std::string_view json);

// GETs `url` (empty: no service configured) with the time-out above. nullopt when there is no
// service, no answer, a status other than 200, or an answer that does not parse.
[[nodiscard]] std::optional<UpdateInfo> FetchUpdateInfo(const HttpTransport& http,
                                                        const std::string& url);

// True when the latest version differs from the installed one (byte for byte; an empty text
// differs from a non-empty one).
[[nodiscard]] inline bool UpdateAvailable(const UpdateInfo& info, std::string_view currentVersion) {
  return info.version != currentVersion;
}

// True for an address the system browser may be asked to open: "http://" or "https://" (any
// letter case) followed by a host, with no blank or control character anywhere.
[[nodiscard]] bool IsBrowserAddress(std::string_view url);

}  // namespace orvanta

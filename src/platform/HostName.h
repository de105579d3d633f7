// Whether a text can be spliced into an address as its host: the rules a seller's input and the
// endpoints file are held to before any request is built from them.
//
// A host is a name of dot-separated labels (letters, digits and "-", 1 to 63 characters each, not
// starting or ending with "-", at most 253 characters in all), a dotted IPv4 address, or an IPv6
// address in brackets; optionally followed by ":port" (1 to 65535) where a port is allowed.
// Only ASCII is accepted: a Unicode name must be converted to its "xn--" form first (the window
// does that). Each problem comes back as a short Chinese reason for the seller.
//
// Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace orvanta {

enum class PortRule { kAllowed, kRefused };

// Why `text` is not a host (with a port when `port` allows one); empty when it is. An empty text
// is refused with "不能为空": callers that allow an empty setting check for it first.
[[nodiscard]] std::string HostNameProblem(std::string_view text, PortRule port);

// Why `text` is not an "http://" or "https://" address with a valid host; empty when it is. No
// user part, no blanks or control characters, ASCII only, at most 2048 characters.
[[nodiscard]] std::string WebAddressProblem(std::string_view text);

}  // namespace orvanta

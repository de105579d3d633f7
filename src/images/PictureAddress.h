// The check of a picture address a seller types in: what the image library takes, or why not.
//
// The address is trimmed of blanks, tabs, line breaks and full-width spaces at both ends (they
// come along when an address is copied from a page). What remains must be an http or https
// address with a host and nothing inside it that a browser would not take as part of one
// (blanks, control characters). Anything else is refused with a reason the seller can act on.
//
// Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace orvanta {

struct PictureAddressCheck {
  std::string address;  // the trimmed address, when accepted
  std::string error;    // why it was refused (Chinese, for the seller); empty when accepted
  [[nodiscard]] bool ok() const { return error.empty(); }
};

[[nodiscard]] PictureAddressCheck CheckPictureAddress(std::string_view typed);

}  // namespace orvanta

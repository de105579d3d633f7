// Whether a text can travel in the marketplace's GBK offer form as it is.
//
// The form is encoded in GBK (code page 936, the converter of platform/Encoding). A character
// outside it (an emoji, a rare CJK character) still goes out, as the "&#N;" a browser writes for
// it, but the marketplace shows that reference rather than the character, so the title list marks
// such titles for the seller to fix before publishing.
//
// Thread-safe: the table of GBK's characters is built once, on first use, and only read after.
#pragma once

#include <string_view>

namespace orvanta {

// True when every character of the UTF-8 text has a GBK form. Invalid UTF-8 does not fit.
// Linear in the text; ASCII is checked eight bytes at a time.
[[nodiscard]] bool FitsGbk(std::string_view utf8);

}  // namespace orvanta

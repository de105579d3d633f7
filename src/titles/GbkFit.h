// Whether a text can travel in the marketplace's GBK offer form as it is.
//
// The form is encoded in GBK (code page 936, the converter of platform/Encoding). A character
// outside it (an emoji, a rare CJK character) would go out as the "&#N;" a browser writes for it,
// and the marketplace shows that reference rather than the character: the title list marks such
// titles and can strip the characters, and a run skips them (publish/TitleSkip.h).
//
// Thread-safe: the table of GBK's characters is built once, on first use, and only read after.
#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// True when every character of the UTF-8 text has a GBK form. Invalid UTF-8 does not fit.
// Linear in the text; ASCII is checked eight bytes at a time.
[[nodiscard]] bool FitsGbk(std::string_view utf8);
// The first character without a GBK form, as its UTF-8 bytes ("" when the text fits). An invalid
// byte comes back as U+FFFD, so the result is always valid UTF-8 to show.
[[nodiscard]] std::string FirstCharLackingGbk(std::string_view utf8);
// The text without its characters that have no GBK form (and without invalid bytes).
[[nodiscard]] std::string WithoutCharsLackingGbk(std::string_view utf8);

}  // namespace orvanta

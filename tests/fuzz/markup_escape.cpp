// EscapeMarkup / UnescapeMarkup: what is escaped holds no markup and reads back unchanged, also
// after being stored as an element text of a value text and read by the value-text reader.
//
// The escape leaves "%" alone, so texts that already hold an escape sequence ("%3D", "%3C",
// "%3E", "%2F%3E", "&amp;nbsp;") cannot come back unchanged; the round trip is asserted for
// every other text.
#include <string>

#include "FuzzSupport.h"
#include "config/ValueText.h"
#include "platform/TextUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = orvanta::fuzz::AsText(data, size);
  const std::string escaped = orvanta::EscapeMarkup(text);
  const std::string unescaped = orvanta::UnescapeMarkup(text);  // never crashes on raw text
  (void)unescaped;
  FUZZ_CHECK(escaped.find_first_of("<>=") == std::string::npos);

  const bool ambiguous =
      text.find('%') != std::string_view::npos || text.find("&amp;nbsp;") != std::string_view::npos;
  if (ambiguous) return 0;
  FUZZ_CHECK(orvanta::UnescapeMarkup(escaped) == text);

  // Stored as the element text of a row, the way the configurations keep titles.
  orvanta::ValueTextReader reader("<data>\r\n<row><biaoti>" + escaped +
                                  "</biaoti></row>\r\n</data>");
  FUZZ_CHECK(reader.IsParsed());
  FUZZ_CHECK(orvanta::UnescapeMarkup(reader.Text("@1/@1/biaoti")) == orvanta::TrimBlanks(text));
  return 0;
}

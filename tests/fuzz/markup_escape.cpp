// EscapeMarkup / UnescapeMarkup and AttributeText: what is escaped holds no markup and reads back
// exactly as it was, as an element text (ends trimmed) and as an attribute value of a value text
// read by the value-text reader; the appending forms write the same bytes.
#include <string>

#include "FuzzSupport.h"
#include "config/ValueText.h"
#include "platform/TextUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = orvanta::fuzz::AsText(data, size);
  const std::string escaped = orvanta::EscapeMarkup(text);
  (void)orvanta::UnescapeMarkup(text);  // raw stored text: never crashes
  FUZZ_CHECK(escaped.find_first_of("<>=") == std::string::npos);
  FUZZ_CHECK(orvanta::UnescapeMarkup(escaped) == text);
  std::string appended = "x";
  orvanta::AppendEscapedMarkup(appended, text);
  FUZZ_CHECK(appended == "x" + escaped);
  std::string unescaped = "y";
  orvanta::AppendUnescapedMarkup(unescaped, escaped);
  FUZZ_CHECK(unescaped == "y" + std::string(text));

  // Stored as the element text of a row (as the title list keeps titles) and as an attribute
  // value (as the content tree keeps names: escaped, then written as attribute text).
  orvanta::ValueTextReader reader("<data>\r\n<row name=\"" + orvanta::AttributeText(escaped) +
                                  "\"><biaoti>" + escaped + "</biaoti></row>\r\n</data>");
  FUZZ_CHECK(reader.IsParsed());
  FUZZ_CHECK(orvanta::UnescapeMarkup(reader.Text("@1/@1/biaoti")) == orvanta::TrimBlanks(text));
  FUZZ_CHECK(orvanta::UnescapeMarkup(reader.Attribute("@1/@1", "name")) == text);
  return 0;
}

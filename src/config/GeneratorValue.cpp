/*
 * Stores the title pattern as a root attribute and the three word lists as child elements, then
 * reads both back.
 */
#include "config/GeneratorValue.h"

#include "config/ValueText.h"

namespace orvanta {

std::string WriteGeneratorValue(std::string_view pattern, const std::array<std::string, 3>& words) {
  std::string out = "<data format=\"";
  AppendAttributeText(out, pattern);
  out.append("\">\r\n");
  for (int i = 0; i < 3; ++i) {
    out.append("<tab name=\"字符").append(std::to_string(i + 1)).append("_编辑框\">\r\n");
    AppendEscapedMarkup(out, words[i]);
    out.append("</tab>\r\n");
  }
  out.append("</data>");
  return out;
}

GeneratorValue ReadGeneratorValue(std::string_view text) {
  GeneratorValue value;
  ValueTextReader r{std::string(text)};
  auto root = r.Root();
  value.pattern = r.Attribute(root, "format");
  // Lists are matched by position: the first child becomes words[0] whatever its name says. The
  // pattern is not unescaped here because the writer escapes just the words.
  for (int i = 1, n = r.ChildCount(root); i <= n; ++i)
    value.words.push_back(UnescapeMarkup(r.TextView(r.Child(root, i))));
  return value;
}

}  // namespace orvanta

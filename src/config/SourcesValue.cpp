/*
 * Stores the sentence and paragraph sources as two named elements, with the shown page marked by a
 * tick, and reads them back. The reader also accepts a split attribute that the writer does not
 * produce.
 */
#include "config/SourcesValue.h"

#include "config/ValueText.h"
#include "platform/TextUtil.h"

namespace orvanta {
std::string WriteSourcesValue(std::string_view sentences, std::string_view paragraphs,
                              int sourcePage) {
  std::string out = "<data>\r\n<tab name=\"tab4_1\" title=\"句子\"checked=\"";
  // A sourcePage other than 1 or 2 leaves both elements unticked.
  out.append(FlagText(sourcePage == 1)).append("\" >\r\n");
  AppendEscapedMarkup(out, sentences);
  out.append("</tab>\r\n<tab name=\"tab4_2\" title=\"段落\"checked=\"");
  out.append(FlagText(sourcePage == 2)).append("\" >\r\n");
  AppendEscapedMarkup(out, paragraphs);
  out.append("</tab>\r\n</data>");
  return out;
}

SourcesValue ReadSourcesValue(std::string_view text) {
  SourcesValue value;
  ValueTextReader r{std::string(text)};
  auto root = r.Root();
  for (int i = 1, n = r.ChildCount(root); i <= n; ++i) {
    auto child = r.Child(root, i);
    std::string name = r.Attribute(child, "name");
    std::string split = r.Attribute(child, "split");
    std::string body = UnescapeMarkup(r.TextView(child));
    // Each piece followed by the separator and a line break; no separator: the whole text.
    std::string result;
    // These are views into body, so body must stay alive and unchanged until the pieces have been
    // joined.
    std::vector<std::string_view> pieces;
    if (split.empty()) {
      if (!body.empty()) pieces.push_back(body);
    } else {
      pieces = SplitTextViews(body, split);
    }
    // With split "#", the pieces "a" and "b" become "a#" and "b#", each on its own line. Without a
    // split, a non-empty body just gains a line break.
    for (std::string_view piece : pieces) result.append(piece).append(split).append("\r\n");
    SourcesValue::Source source{r.Attribute(child, "title"), std::move(result),
                                r.Attribute(child, "checked") == "true"};
    if (name == "tab4_1") {
      // If both elements are ticked, the later one in the text decides the page; if neither is,
      // pageToShow keeps its default.
      if (source.checked) value.pageToShow = 1;
      value.sentences = std::move(source);
    } else if (name == "tab4_2") {
      if (source.checked) value.pageToShow = 2;
      value.paragraphs = std::move(source);
    }
  }
  return value;
}

}  // namespace orvanta

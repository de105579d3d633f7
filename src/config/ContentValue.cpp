/*
 * Turns the content library into one markup text and reads it back into entries. The writer adds a
 * line per item in the order given, and the reader walks the root's children by 1-based index. The
 * ID is written but not returned, so a reader's entries are told apart by position.
 */
#include "config/ContentValue.h"

#include "config/ValueText.h"
#include "platform/TextUtil.h"

namespace orvanta {

std::string WriteContentValue(const std::vector<ContentItem>& items, int currentTreeIndex,
                              ContentChoiceMode mode) {
  std::string out = "<data select=\"" + std::to_string(currentTreeIndex) + "\" contype=\"" +
                    (mode == ContentChoiceMode::k指定随机 ? "2" : "1") + "\">\r\n";
  for (const ContentItem& item : items) {
    out.append("<tab name=\"");
    // The name goes through EscapeMarkup before it becomes attribute text, and ReadContentValue
    // undoes this with UnescapeMarkup. The model gets neither step, so change both sides together.
    AppendAttributeText(out, EscapeMarkup(item.内容名字));
    out.append("\" ID=\"").append(std::to_string(item.ID));
    out.append("\" checked=\"").append(FlagText(item.是否选中 == 1));
    out.append("\" model=\"");
    AppendAttributeText(out, item.model);
    out.append("\" >");
    AppendEscapedMarkup(out, item.内容文本);
    out.append("</tab>\r\n");
  }
  out.append("</data>");
  return out;
}

ContentValue ReadContentValue(std::string_view text) {
  ContentValue value;
  ValueTextReader r{std::string(text)};
  auto root = r.Root();
  value.checkedOnly = r.Attribute(root, "contype") == "2";
  int select = ToIntOrZero(r.Attribute(root, "select"));
  value.select = select == 0 ? 1 : select;
  for (int i = 1, n = r.ChildCount(root); i <= n; ++i) {
    auto child = r.Child(root, i);
    value.entries.push_back({UnescapeMarkup(r.Attribute(child, "name")),
                             r.Attribute(child, "model"), UnescapeMarkup(r.TextView(child)),
                             r.Attribute(child, "checked") == "true"});
  }
  return value;
}

}  // namespace orvanta

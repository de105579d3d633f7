/*
 * Writes the labels as one element per label and reads them back as note and content pairs in the
 * same order.
 */
#include "config/LabelsValue.h"

#include "config/ValueText.h"

namespace orvanta {

std::string WriteLabelsValue(const std::vector<LabelEntry>& labels) {
  std::string out = "<data>\r\n";
  for (const LabelEntry& label : labels) {
    out.append("<tab bz=\"");
    AppendAttributeText(out, label.标签备注);
    out.append("\">\r\n");
    AppendEscapedMarkup(out, label.标签内容);
    out.append("</tab>\r\n");
  }
  out.append("</data>");
  return out;
}

std::vector<std::pair<std::string, std::string>> ReadLabelsValue(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> labels;
  ValueTextReader r{std::string(text)};
  auto root = r.Root();
  for (int i = 1, n = r.ChildCount(root); i <= n; ++i) {
    auto child = r.Child(root, i);
    // Just the content is unescaped, because the writer puts the note in as plain attribute text.
    // Labels with equal notes stay separate entries.
    labels.emplace_back(r.Attribute(child, "bz"), UnescapeMarkup(r.TextView(child)));
  }
  return labels;
}

}  // namespace orvanta

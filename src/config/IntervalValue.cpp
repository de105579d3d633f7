/*
 * Stores the two interval texts as named elements and finds them again by name, without checking
 * that they are numbers.
 */
#include "config/IntervalValue.h"

#include "config/ValueText.h"

namespace orvanta {

std::string WriteIntervalValue(std::string_view from, std::string_view to) {
  std::string out = "<data>\r\n<tab name=\"发布间隔起始_编辑框\" value=\"";
  AppendAttributeText(out, from);
  out.append("\" />\r\n<tab name=\"发布间隔结束_编辑框\" value=\"");
  AppendAttributeText(out, to);
  out.append("\" />\r\n</data>");
  return out;
}

IntervalValue ReadIntervalValue(std::string_view text) {
  IntervalValue value;
  ValueTextReader r{std::string(text)};
  auto root = r.Root();
  for (int i = 1, n = r.ChildCount(root); i <= n; ++i) {
    auto child = r.Child(root, i);
    std::string name = r.Attribute(child, "name");
    // Matching by name makes the order of the elements irrelevant. Other names are ignored, and if
    // a name is repeated the later element replaces the earlier.
    if (name == "发布间隔起始_编辑框") value.from = r.Attribute(child, "value");
    if (name == "发布间隔结束_编辑框") value.to = r.Attribute(child, "value");
  }
  return value;
}

}  // namespace orvanta

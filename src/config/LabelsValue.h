// The value of the extra labels ("附加标签"): each label's note (标签备注) and content
// (标签内容).
//
// Layout: "<data>", per label "<tab bz=\"note\">", its escaped content on the next line,
// "</tab>", then "</data>".
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/LabelList.h"

namespace orvanta {

[[nodiscard]] std::string WriteLabelsValue(const std::vector<LabelEntry>& labels);
// (标签备注, 标签内容) in stored order.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> ReadLabelsValue(
    std::string_view text);

}  // namespace orvanta

// The value of the publishing interval ("发布间隔编辑框组"): the texts of `发布间隔起始_编辑框`
// and `发布间隔结束_编辑框` as typed, numbers or not.
//
// Layout: "<data>", one "<tab name=\"…_编辑框\" value=\"…\" />" line per box, "</data>".
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

[[nodiscard]] std::string WriteIntervalValue(std::string_view from, std::string_view to);

struct IntervalValue {
  std::optional<std::string> from;  // nullopt: the value names no such box
  std::optional<std::string> to;
};
[[nodiscard]] IntervalValue ReadIntervalValue(std::string_view text);

}  // namespace orvanta

// The value of the title generator ("标题设置选项卡"): its pattern (`标题格式_编辑框`) and the word lists of
// `字符1_编辑框` .. `字符3_编辑框`.
//
// Layout: "<data format=\"pattern\">", per box "<tab name=\"字符i_编辑框\">", its escaped words
// on the next line, "</tab>", then "</data>".
//
// Thread-safety: pure functions.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

[[nodiscard]] std::string WriteGeneratorValue(std::string_view pattern,
                                              const std::array<std::string, 3>& words);

struct GeneratorValue {
  std::string pattern;
  std::vector<std::string> words;  // by position: 字符1.. (at most the boxes there are)
};
[[nodiscard]] GeneratorValue ReadGeneratorValue(std::string_view text);

}  // namespace orvanta

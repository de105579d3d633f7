// The value of the parameter page's input controls ("参数设置选项卡"): the controls of the canvas
// `画板1` with their texts, items and selections.
//
// Layout: "<data>", "<tab>", one "<input name=… type=…>" per control, "</tab>", "</data>" (CR LF
// after each line but the last). Unlike the other values this one is read back by a strict XML
// parser, so the writer emits well-formed XML (character references for CR, LF and tab) and the
// reader refuses a text that a strict parser would refuse. The advanced grid's cells arrive
// Base64-encoded; grids are read, never written.
//
// Thread-safety: pure functions.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta {

// A control of the canvas `画板1` on the parameter page, as stored in "参数设置选项卡".
struct InputControl {
  enum class Kind { kEdit, kList, kCombo, kGrid };
  std::string name;
  Kind kind = Kind::kEdit;
  std::string text;                                // edit box
  int select = -1;                                 // list and combo box: selected index
  std::vector<std::pair<int, std::string>> items;  // list and combo box: (item value, text)
  bool itemsHidden = false;                        // the control's tag is "假": items not stored
  std::vector<std::array<std::string, 6>> grid;    // advanced grid (read only): its cells
  bool operator==(const InputControl&) const = default;
};

// The product-form controls of `画板1` that the configuration stores, in the design's order.
inline constexpr std::array<const char*, 17> kInputControlNames = {
    "新闻标签_组合框1", "添加人_编辑框1", "新闻来源_编辑框1", "新闻频道_组合框1",
    "新闻类型_组合框1", "列表框1",        "列表框2",          "列表框3",
    "列表框4",          "编辑框2",        "高级表格1",        "企业大分类_组合框",
    "新闻标签_组合框",  "添加人_编辑框",  "新闻来源_编辑框",  "新闻频道_组合框",
    "新闻类型_组合框"};

// An edit box's text as stored: from 50,000 GBK bytes on, the whole characters that fit into
// 50,000 bytes followed by "...后面略掉" + N + "个字符...", N the GBK bytes left out.
[[nodiscard]] std::string CutLongInputText(std::string_view text);

[[nodiscard]] std::string WriteInputControlsValue(const std::vector<InputControl>& inputs);
// Nullopt when the text is not well-formed XML: then no control is set.
[[nodiscard]] std::optional<std::vector<InputControl>> ReadInputControlsValue(
    std::string_view text);

}  // namespace orvanta

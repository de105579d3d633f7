// The value texts of the main window's components: one writer and one reader per component,
// in the stored layouts (root `data`, CR LF line breaks, the last line "</data>" without a
// break). Writers work on the core models and on `WindowValues`, the few values that live only
// in widgets; readers give plain structs that the window side applies.
//
// Every text written reads back exactly as it was (apart from the blanks and line breaks that
// the reader trims from the ends of element texts): element texts go through EscapeMarkup,
// attribute values through AttributeText, and the input controls' value, which is read by a
// strict XML parser, is written as well-formed XML.
//
// Thread-safety: pure functions over their arguments; the models guard themselves, so writers
// may run on a worker while the GUI thread runs.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/ContentLibrary.h"
#include "content/LabelList.h"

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

// The values that live only in widgets, gathered on the GUI thread before a save.
struct WindowValues {
  std::string intervalFrom;          // `发布间隔起始_编辑框`
  std::string intervalTo;            // `发布间隔结束_编辑框`
  std::string titlePattern;          // `标题格式_编辑框`
  std::array<std::string, 3> words;  // `字符1_编辑框` .. `字符3_编辑框`
  int sourcePage = 1;                // sub-page of "段落设置": 1, 2 or 3
  int contentTreeIndex = 0;          // current item of `内容管理_树型框` (0 = root)
  std::vector<InputControl> inputs;  // the controls of `画板1`, in design order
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

// ---- writers (one per component; the title list's is in TitleListValue.h) ----
[[nodiscard]] std::string WriteContentValue(const std::vector<ContentItem>& items,
                                            int currentTreeIndex, ContentChoiceMode mode);
[[nodiscard]] std::string WriteIntervalValue(std::string_view from, std::string_view to);
[[nodiscard]] std::string WriteSourcesValue(std::string_view sentences, std::string_view paragraphs,
                                            int sourcePage);
[[nodiscard]] std::string WriteInputControlsValue(const std::vector<InputControl>& inputs);
[[nodiscard]] std::string WriteGeneratorValue(std::string_view pattern,
                                              const std::array<std::string, 3>& words);
[[nodiscard]] std::string WriteLabelsValue(const std::vector<LabelEntry>& labels);
// The stored login panel with the remembered account set. The password attribute is always
// written empty: the password lives in the keyring, never in the database. The stored value
// is written back unchanged otherwise; empty when it is empty or does not parse.
[[nodiscard]] std::string WriteLoginPanelValue(std::string_view stored,
                                               std::string_view accountCredentials);

// ---- readers ----
struct ContentValue {
  struct Entry {
    std::string name;
    std::string model;
    std::string text;
    bool checked = false;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  int select = 1;            // tree index to make current; 0 and non-numbers read as 1
  bool checkedOnly = false;  // contype "2": "指定随机"
};
[[nodiscard]] ContentValue ReadContentValue(std::string_view text);

struct IntervalValue {
  std::optional<std::string> from;
  std::optional<std::string> to;
};
[[nodiscard]] IntervalValue ReadIntervalValue(std::string_view text);

struct SourcesValue {
  struct Source {
    std::string title;  // caption of the sub-page's tab label
    std::string text;   // what the edit box shows
    bool checked = false;
  };
  std::optional<Source> sentences;   // "tab4_1"
  std::optional<Source> paragraphs;  // "tab4_2"
  int pageToShow = 0;                // 1 or 2 when a source is checked ("true"); else 0
};
[[nodiscard]] SourcesValue ReadSourcesValue(std::string_view text);

// Nullopt when the text is not well-formed XML: then no control is set.
[[nodiscard]] std::optional<std::vector<InputControl>> ReadInputControlsValue(
    std::string_view text);

struct GeneratorValue {
  std::string pattern;
  std::vector<std::string> words;  // by position: 字符1.. (at most the boxes there are)
};
[[nodiscard]] GeneratorValue ReadGeneratorValue(std::string_view text);

// (标签备注, 标签内容) in stored order.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> ReadLabelsValue(
    std::string_view text);

// The remembered account ("username" value) of a login panel, read leniently. `readable` is
// false when a non-empty text does not parse.
[[nodiscard]] std::string ReadLoginAccount(std::string_view text, bool* readable = nullptr);

}  // namespace orvanta

// The value texts of the main window's components: one writer and one reader per component,
// each in a file of its own (the title list's in TitleListValue.h), all in the stored layouts
// (root `data`, CR LF line breaks, the last line "</data>" without a break). Writers work on the
// core models and on `WindowValues`, the few values that live only in widgets; readers give
// plain structs that the window side applies.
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
#include <string>
#include <vector>

#include "config/ContentValue.h"
#include "config/GeneratorValue.h"
#include "config/InputControlsValue.h"
#include "config/IntervalValue.h"
#include "config/LabelsValue.h"
#include "config/LoginPanelValue.h"
#include "config/SourcesValue.h"

namespace orvanta {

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

}  // namespace orvanta

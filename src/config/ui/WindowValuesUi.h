// The window side of the value texts: gathers the widget-only values (WindowValues) from the
// controls the pages hand over and applies loaded values back. The parameter page's input
// controls are matched to a stored value by their documented objectName and kind; a name the
// page does not hold is skipped.
//
// GUI thread only.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "config/ComponentValues.h"
#include "config/ui/ConfigExtrasUi.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace orvanta {
class ContentState;
}

namespace orvanta::ui {

class ContentPanel;
class SourcesPanel;

// The controls and panels whose state the configuration stores, handed over where the pages are
// built. Every member is set.
struct WindowControls {
  QLineEdit* intervalFrom = nullptr;       // `发布间隔起始_编辑框`
  QLineEdit* intervalTo = nullptr;         // `发布间隔结束_编辑框`
  QLineEdit* titlePattern = nullptr;       // `标题格式_编辑框`
  std::array<QPlainTextEdit*, 3> words{};  // `字符1_编辑框` .. `字符3_编辑框`
  ContentPanel* content = nullptr;
  SourcesPanel* sources = nullptr;  // also the label editor
  std::vector<QWidget*> inputs;     // the input controls of `画板1`
  ExtrasControls extras;            // the settings kept in 配置附加值表
};

// Also stores the content editor's text into its entry, so the save sees what the user sees.
[[nodiscard]] WindowValues GatherWindowValues(const WindowControls& controls);

// Each applies one component's loaded value (the load's order and rules).
void ApplyContentValue(const WindowControls& controls, const ContentValue& value);
void ApplyIntervalValue(const WindowControls& controls, const IntervalValue& value);
// `content`: the pools a value without a text keeps as they are.
void ApplySourcesValue(const WindowControls& controls, const ContentState& content,
                       const SourcesValue& value);
void ApplyInputControls(const WindowControls& controls, const std::vector<InputControl>& inputs);
void ApplyGeneratorValue(const WindowControls& controls, const GeneratorValue& value);
void ApplyLabelsValue(const WindowControls& controls,
                      const std::vector<std::pair<std::string, std::string>>& labels);

}  // namespace orvanta::ui

// The window side of the value texts: gathers the widget-only values (WindowValues) from the
// main window and applies loaded values back. Controls are found by their documented
// objectName anywhere under the main window, so it does not matter which page built them; a
// control that is not there is skipped.
//
// GUI thread only.
#pragma once

#include <vector>

#include "config/ComponentValues.h"

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class MainWindow;

// Also stores the content editor's text into its entry, so the save sees what the user sees.
[[nodiscard]] WindowValues GatherWindowValues(MainWindow& window);

// Each applies one component's loaded value (the load's order and rules).
void ApplyContentValue(MainWindow& window, const ContentValue& value);
void ApplyIntervalValue(MainWindow& window, const IntervalValue& value);
void ApplySourcesValue(MainWindow& window, AppState& state, const SourcesValue& value);
void ApplyInputControls(MainWindow& window, const std::vector<InputControl>& controls);
void ApplyGeneratorValue(MainWindow& window, const GeneratorValue& value);
void ApplyLabelsValue(MainWindow& window, AppState& state,
                      const std::vector<std::pair<std::string, std::string>>& labels);

}  // namespace orvanta::ui

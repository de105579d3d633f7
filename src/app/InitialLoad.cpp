#include "app/InitialLoad.h"

#include "shell/AppState.h"
#include "shell/MainWindow.h"
#include "config/ui/ConfigUi.h"

namespace orvanta::ui {

void LoadCurrentConfiguration(AppState& state, MainWindow& window) {
  ConfigUi::Install(window, state)->LoadConfiguration();
}

}  // namespace orvanta::ui

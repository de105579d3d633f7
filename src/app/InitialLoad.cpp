/*
 * Starts the first configuration load by handing over to ConfigUi.
 */
#include "app/InitialLoad.h"

#include "config/ui/ConfigUi.h"

namespace orvanta::ui {

void LoadCurrentConfiguration(ConfigUi& config) {
  config.LoadConfiguration();
}

}  // namespace orvanta::ui

// The first-idle load of start-up: `LoadConfiguration` of the configuration marked current
// (every component from its template when there is none, also when dat.db is missing or
// broken). The title list arrives on a worker; LoadPercent follows it. GUI thread.
#pragma once

namespace orvanta::ui {

class ConfigUi;

void LoadCurrentConfiguration(ConfigUi& config);

}  // namespace orvanta::ui

// The first-idle load of the configuration marked current. For now it finds that configuration,
// makes it `CurrentConfigName`, names it in the status bar ("当前配置：* 未保存" when there is
// none, also when dat.db is missing or broken) and reports the load finished. GUI thread.
#pragma once

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class MainWindow;

void LoadCurrentConfiguration(AppState& state, MainWindow& window);

}  // namespace orvanta::ui

#include "app/InitialLoad.h"

#include "app/AppState.h"
#include "app/MainWindow.h"

namespace orvanta::ui {

void LoadCurrentConfiguration(AppState& state, MainWindow& window) {
  std::string name;
  if (state.configStore) {
    int id = state.configStore->CurrentConfigId();
    if (id > 0) {
      auto rows = state.configStore->ListConfigs(id);
      if (!rows.empty()) name = rows.front().配置名称;
    }
  }
  state.SetCurrentConfigName(name);
  window.SetConfigStatus(name.empty()
                             ? QStringLiteral("当前配置：* 未保存")
                             : QStringLiteral("当前配置：") + QString::fromStdString(name));
  state.load.ConfigLoadFinished = true;
}

}  // namespace orvanta::ui

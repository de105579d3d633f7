// The program as it starts, for window tests: dat.db beside it and the real start-up (splash,
// main window with every page, the first-idle load of the current configuration), with short
// start-up waits.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "app/Startup.h"
#include "config/ConfigStore.h"
#include "config/ui/ConfigUi.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace orvanta::testing {

struct Program {
  AppState state;
  std::unique_ptr<ui::Startup> startup;

  explicit Program(const TempDir& dir) {
    state.ProgramDirectory = dir.Path();
    state.configStore = std::make_unique<ConfigStore>(dir.Path());
    (void)state.configStore->Open();
    startup = std::make_unique<ui::Startup>(state, ui::StartupTimings{1, 1, 10, 1});
  }
  // Starts and waits until the main window is up with its configuration loaded.
  bool Start() {
    QSignalSpy finished(startup.get(), &ui::Startup::finished);
    startup->Begin();
    // Start-up ends before the configuration's load has reported back to the window.
    return finished.wait(20000) &&
           orvanta::testing::WaitUntil([this] { return Config()->LoadSettled(); }, 20000);
  }
  bool TitleLoading() { return !Config()->LoadSettled(); }
  ui::MainWindow& Window() { return *startup->Window(); }
  ui::ConfigUi* Config() { return startup->Parts().config; }
  template <class W>
  W* Find(const char* name) {
    return Window().findChild<W*>(QString::fromUtf8(name));
  }
  // Clicks 保存配置_按钮 and waits for the save to finish; its result.
  bool SaveByButton() {
    QSignalSpy saved(Config(), &ui::ConfigUi::saveFinished);
    Find<QPushButton>("保存配置_按钮")->click();
    if (!saved.wait(20000)) return false;
    return saved.at(0).at(0).toBool();
  }
  std::vector<std::string> StoredValues(const std::string& name) {
    std::vector<std::string> values;
    // Descriptions get fresh IDs at every load; everything else must be byte for byte the same.
    static const QRegularExpression id(QStringLiteral(" ID=\"\\d+\""));
    for (const auto& row : state.configStore->ReadComponents().Value()) {
      QString v =
          QString::fromStdString(state.configStore->EffectiveValue(name, row.组件名称).Value());
      values.push_back(v.replace(id, QString()).toStdString());
    }
    return values;
  }
};

}  // namespace orvanta::testing

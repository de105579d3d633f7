/*
 * Composes the demo's folder paths as strings; creating the folders is left to the callers.
 */
#include "shell/DemoFolders.h"

#include <QDir>
#include <QStandardPaths>

#include "shell/AppState.h"

namespace orvanta::ui {

QString DemoDirectory() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // Qt returns an empty string when it cannot determine the location; the path would then be
  // "/demo".
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.orvanta");
  return base + QStringLiteral("/demo");
}

QString DemoBrowserStoragePath(const AppState& state) {
  QString folder =
      state.demoDirectory.empty() ? DemoDirectory() : QString::fromStdString(state.demoDirectory);
  return folder + QStringLiteral("/browser");
}

}  // namespace orvanta::ui

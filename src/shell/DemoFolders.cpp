/*
 * Works out the demo's folder paths as text, without creating any folder.
 */
#include "shell/DemoFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace orvanta::ui {

QString DemoDirectory() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // Without a location from Qt the demo folder becomes ".orvanta/demo" in the home folder.
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.orvanta");
  return base + QStringLiteral("/demo");
}

QString DemoBrowserStoragePath(const std::string& demoDirectory) {
  // An empty argument means the per-user folder; "/tmp/d" gives "/tmp/d/browser".
  QString folder = demoDirectory.empty() ? DemoDirectory() : QString::fromStdString(demoDirectory);
  return folder + QStringLiteral("/browser");
}

}  // namespace orvanta::ui

/*
 * Reads the installed version text from key `Ver`, section `Config`, of Config.ini in the given
 * directory; a missing file or key gives an empty string.
 */
#include "app/Version.h"

#include <QFileInfo>
#include <QSettings>

namespace orvanta::ui {

QString CurrentVersion(const std::string& programDirectory) {
  const QString path = QString::fromStdString(programDirectory) + QStringLiteral("/Config.ini");
  if (!QFileInfo::exists(path)) return {};
  QSettings ini(path, QSettings::IniFormat);
  return ini.value(QStringLiteral("Config/Ver")).toString();
}

}  // namespace orvanta::ui

/*
 * Reads the version shown in the window title from the program's Config.ini.
 */
#include "shell/Version.h"

#include "platform/Ini.h"

namespace orvanta::ui {

QString CurrentVersion(const std::string& programDirectory) {
  return QString::fromStdString(ReadIniValue(programDirectory + "/Config.ini", "Config", "Ver"));
}

}  // namespace orvanta::ui

// One field of a process's /proc status file (Linux), for tests that look at how a process is
// doing from outside its code: its peak memory, the signals it catches.
#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::testing {

// The text after "`field`:" in /proc/`process`/status (`process` is a pid or "self"), blanks
// trimmed; nothing when the file or the field cannot be read.
inline std::optional<std::string> ProcStatusField(const std::string& process,
                                                  std::string_view field) {
  std::ifstream status("/proc/" + process + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.size() <= field.size() || line.compare(0, field.size(), field) != 0 ||
        line[field.size()] != ':')
      continue;
    const size_t begin = line.find_first_not_of(" \t", field.size() + 1);
    if (begin == std::string::npos) return std::string();
    const size_t end = line.find_last_not_of(" \t");
    return line.substr(begin, end - begin + 1);
  }
  return std::nullopt;
}

}  // namespace orvanta::testing

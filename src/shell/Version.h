// `CurrentVersion`: key "Ver" of section "Config" in Config.ini beside the program; empty when the
// file or the key is missing. Read afresh on every call; never written. Thread-safe.
#pragma once

#include <QString>
#include <string>

namespace orvanta::ui {

[[nodiscard]] QString CurrentVersion(const std::string& programDirectory);

}  // namespace orvanta::ui

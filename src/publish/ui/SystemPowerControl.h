// The real PowerControl: asks logind (through systemctl) for a normal power-off, which lets the
// session end its programs the usual way. Thread-safe.
#pragma once

#include <memory>

#include "publish/PowerControl.h"

namespace orvanta::ui {

[[nodiscard]] std::shared_ptr<PowerControl> MakeSystemPowerControl();

}  // namespace orvanta::ui

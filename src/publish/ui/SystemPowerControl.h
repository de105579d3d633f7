// The real PowerControl: asks logind (through systemctl) for a normal power-off, which lets the
// session end its programs the usual way. The request runs as a child process whose exit code is
// the answer: a refusal (no right to power off, no logind) reaches `done` as false, and the GUI
// thread never waits for it. Call it from a thread with an event loop; `done` runs there.
#pragma once

#include <memory>

#include "publish/PowerControl.h"

namespace orvanta::ui {

[[nodiscard]] std::shared_ptr<PowerControl> MakeSystemPowerControl();

}  // namespace orvanta::ui

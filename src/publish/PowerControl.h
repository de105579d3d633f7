// Powering the machine off, behind one seam: the program's real implementation asks the system
// (logind), tests supply their own, and a test can never power anything off.
//
// Thread-safety: implementations may be called from any thread; `done` runs on the thread that
// asked (the program asks from the GUI thread), possibly before PowerOff returns.
#pragma once

#include <functional>

namespace orvanta {

class PowerControl {
 public:
  // Whether the system took the request; the machine goes down on its own after a true.
  using Done = std::function<void(bool accepted)>;

  virtual ~PowerControl() = default;
  // Asks for a normal (not forced) power-off without waiting for the system's answer; `done`
  // runs once with that answer.
  virtual void PowerOff(Done done) = 0;
};

}  // namespace orvanta

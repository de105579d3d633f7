// Powering the machine off, behind one seam: the program's real implementation asks the system
// (logind), tests supply their own, and a test can never power anything off.
//
// Thread-safety: implementations may be called from any thread.
#pragma once

namespace orvanta {

class PowerControl {
 public:
  virtual ~PowerControl() = default;
  // Asks for a normal (not forced) power-off; false when the request could not be made.
  virtual bool PowerOff() = 0;
};

}  // namespace orvanta

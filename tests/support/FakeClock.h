// A clock that moves only when told: SleepFor advances it at once, so code that waits runs
// instantly and deterministically in tests. Thread-safe.
#pragma once

#include <atomic>

#include "platform/Clock.h"

namespace orvanta::testing {

class FakeClock final : public Clock {
 public:
  [[nodiscard]] TimePoint Now() const override { return TimePoint(Elapsed()); }
  [[nodiscard]] std::chrono::system_clock::time_point WallNow() const override {
    return std::chrono::system_clock::time_point(wallBase_ + Elapsed());
  }
  void SleepFor(std::chrono::milliseconds d) override { Advance(d); }
  void Advance(std::chrono::milliseconds d) { ms_ += d.count(); }
  // Sets the wall-clock reading that corresponds to the fake clock's current start.
  void SetWallBase(std::chrono::system_clock::duration base) {
    wallBase_ = std::chrono::duration_cast<std::chrono::milliseconds>(base);
  }

 private:
  [[nodiscard]] std::chrono::milliseconds Elapsed() const {
    return std::chrono::milliseconds(ms_.load());
  }
  std::atomic<long long> ms_{0};
  std::chrono::milliseconds wallBase_{0};
};

}  // namespace orvanta::testing

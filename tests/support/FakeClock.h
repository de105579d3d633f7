// A clock that moves only when told: SleepFor advances it at once, so code that waits runs
// instantly and deterministically in tests. Its local time zone is UTC, so a test that sets a
// time of day gets it on any machine. Thread-safe.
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
  [[nodiscard]] std::chrono::seconds LocalTimeOfDay() const override {
    constexpr long long kDay = 86400;
    const long long s =
        std::chrono::duration_cast<std::chrono::seconds>(WallNow().time_since_epoch()).count();
    return std::chrono::seconds(((s % kDay) + kDay) % kDay);
  }
  void SleepFor(std::chrono::milliseconds d) override { Advance(d); }
  void Advance(std::chrono::milliseconds d) { ms_ += d.count(); }
  // Sets the wall-clock reading that corresponds to the fake clock's current start.
  void SetWallBase(std::chrono::system_clock::duration base) {
    wallBase_ = std::chrono::duration_cast<std::chrono::milliseconds>(base);
  }
  // Sets the wall clock to hour:minute:second of a day in December 2026, from now on.
  void SetLocalTime(int hour, int minute, int second = 0) {
    using namespace std::chrono;
    SetWallBase(days(20'800) + hours(hour) + minutes(minute) + seconds(second) - Elapsed());
  }

 private:
  [[nodiscard]] std::chrono::milliseconds Elapsed() const {
    return std::chrono::milliseconds(ms_.load());
  }
  std::atomic<long long> ms_{0};
  std::chrono::milliseconds wallBase_{0};
};

}  // namespace orvanta::testing

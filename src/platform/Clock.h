// Time seams. Core classes that wait or time things take a Clock, so tests drive them with a fake
// clock (tests/support/FakeClock.h) instead of sleeping.
// Thread-safety: SystemClock is stateless and safe from any thread.
#pragma once

#include <chrono>
#include <stop_token>

namespace orvanta {

class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  [[nodiscard]] virtual TimePoint Now() const = 0;
  // Wall-clock time (for "power off at a set time" and dates shown to the user).
  [[nodiscard]] virtual std::chrono::system_clock::time_point WallNow() const = 0;
  // Seconds since local midnight (0..86399) of WallNow in the process's time zone: settings
  // that name a time of day (publish hours, timed power-off) mean the seller's wall clock, and a
  // fake clock can pin it without depending on the machine's zone.
  [[nodiscard]] virtual std::chrono::seconds LocalTimeOfDay() const;
  virtual void SleepFor(std::chrono::milliseconds d) = 0;
  // Waits `d` unless `stop` is requested first, so a worker pausing between requests does not
  // hold a closing window. True when the whole wait passed without a stop. The default suits
  // clocks whose SleepFor returns at once (fake clocks in tests).
  virtual bool SleepUnlessStopped(std::chrono::milliseconds d, std::stop_token stop) {
    if (stop.stop_requested()) return false;
    SleepFor(d);
    return !stop.stop_requested();
  }
};

class SystemClock final : public Clock {
 public:
  [[nodiscard]] TimePoint Now() const override { return std::chrono::steady_clock::now(); }
  [[nodiscard]] std::chrono::system_clock::time_point WallNow() const override {
    return std::chrono::system_clock::now();
  }
  void SleepFor(std::chrono::milliseconds d) override;
  bool SleepUnlessStopped(std::chrono::milliseconds d, std::stop_token stop) override;
};

// The process's real clock.
[[nodiscard]] Clock& RealClock();

}  // namespace orvanta

#include "platform/Clock.h"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

namespace orvanta {

std::chrono::seconds Clock::LocalTimeOfDay() const {
  const std::time_t now = std::chrono::system_clock::to_time_t(WallNow());
  std::tm local{};
  localtime_r(&now, &local);
  // A leap second's 60 stays inside the day.
  return std::chrono::seconds(std::min(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec,
                                       86399));
}

void SystemClock::SleepFor(std::chrono::milliseconds d) {
  std::this_thread::sleep_for(d);
}

bool SystemClock::SleepUnlessStopped(std::chrono::milliseconds d, std::stop_token stop) {
  // Nothing ever notifies this variable: only the time-out or the stop token ends the wait.
  std::mutex mutex;
  std::condition_variable_any wakeUp;
  std::unique_lock lock(mutex);
  (void)wakeUp.wait_for(lock, stop, d, [] { return false; });
  return !stop.stop_requested();
}

Clock& RealClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace orvanta

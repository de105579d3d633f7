#include "platform/Clock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace orvanta {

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

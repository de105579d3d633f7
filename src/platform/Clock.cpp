#include "platform/Clock.h"

#include <thread>

namespace orvanta {

void SystemClock::SleepFor(std::chrono::milliseconds d) {
  std::this_thread::sleep_for(d);
}

Clock& RealClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace orvanta

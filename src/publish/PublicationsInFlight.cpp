/*
 * Keeps a mutex-guarded count of running workers and wakes the waiters when the last one ends.
 */
#include "publish/PublicationsInFlight.h"

namespace orvanta {

void PublicationsInFlight::Begin() {
  std::lock_guard lock(mutex_);
  ++count_;
}

void PublicationsInFlight::End() {
  {
    std::lock_guard lock(mutex_);
    // An End without a matching Begin leaves the count at zero instead of below it.
    if (count_ > 0) --count_;
    if (count_ > 0) return;
  }
  idle_.notify_all();
}

int PublicationsInFlight::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

bool PublicationsInFlight::WaitIdle(std::chrono::milliseconds limit, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, stop, limit, [this] { return count_ == 0; });
}

}  // namespace orvanta

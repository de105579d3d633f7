#include "publish/PublicationsInFlight.h"

namespace orvanta {

void PublicationsInFlight::Begin() {
  MutexLock lock(mutex_);
  ++count_;
}

void PublicationsInFlight::End() {
  {
    MutexLock lock(mutex_);
    if (count_ > 0) --count_;
    if (count_ > 0) return;
  }
  idle_.notify_all();
}

int PublicationsInFlight::Count() const {
  MutexLock lock(mutex_);
  return count_;
}

bool PublicationsInFlight::WaitIdle(std::chrono::milliseconds limit, std::stop_token stop) {
  MutexLock lock(mutex_);
  return lock.WaitFor(idle_, stop, limit, [this]() REQUIRES(mutex_) { return count_ == 0; });
}

}  // namespace orvanta

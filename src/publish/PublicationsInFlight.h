// Counts the publications whose worker is still running. A run that stops leaves its workers to
// finish (each writes its row's status when the marketplace answers); whoever must see every
// final status (a save) or must not have a late status land on a replaced list (a load) waits
// until none is left.
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <stop_token>

#include "platform/ThreadAnnotations.h"

namespace orvanta {

class PublicationsInFlight {
 public:
  void Begin();
  void End();
  [[nodiscard]] int Count() const;
  // Blocks until no publication is in flight, `limit` has passed or `stop` is requested; true
  // when none is left.
  bool WaitIdle(std::chrono::milliseconds limit, std::stop_token stop = {});

 private:
  mutable Mutex mutex_;
  std::condition_variable_any idle_;
  int count_ GUARDED_BY(mutex_) = 0;
};

}  // namespace orvanta

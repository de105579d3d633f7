// Compiled, not run, by thread_annotations_check.cmake under clang's thread-safety analysis.
// Without a WRONG_* macro every access is locked as the annotations say and the file must
// compile; each WRONG_* macro adds one access the analysis must refuse.
#include <chrono>
#include <condition_variable>
#include <stop_token>

#include "platform/ThreadAnnotations.h"

namespace orvanta {

class Counter {
 public:
  void Add() {
    {
      MutexLock lock(mutex_);
      ++count_;
      Check();
    }
    changed_.notify_all();
    idle_.notify_all();
  }

  bool WaitForAny(std::chrono::milliseconds limit) {
    MutexLock lock(mutex_);
    return lock.WaitFor(changed_, limit, [this]() REQUIRES(mutex_) { return count_ > 0; });
  }

  bool WaitForNone(std::chrono::milliseconds limit, std::stop_token stop) {
    MutexLock lock(mutex_);
    return lock.WaitFor(idle_, stop, limit, [this]() REQUIRES(mutex_) { return count_ == 0; });
  }

#if defined(WRONG_READ)
  int Peek() const {
    return count_;
  }
#endif
#if defined(WRONG_CALL)
  void CheckUnlocked() {
    Check();
  }
#endif
#if defined(WRONG_AFTER_SCOPE)
  void AddTwice() {
    {
      MutexLock lock(mutex_);
      ++count_;
    }
    ++count_;
  }
#endif

 private:
  void Check() REQUIRES(mutex_) {
    if (count_ < 0) count_ = 0;
  }

  mutable Mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable_any idle_;
  int count_ GUARDED_BY(mutex_) = 0;
};

}  // namespace orvanta

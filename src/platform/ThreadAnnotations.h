// ThreadAnnotations: the locking rules of the core, written so that the compiler checks them.
//
// Under Clang with -Wthread-safety (the clang build of the core turns it on, as an error) a
// member marked GUARDED_BY(mutex_) that is read or written without holding mutex_, or a call to
// a function marked REQUIRES(mutex_) from where mutex_ is not held, fails the build. Under GCC
// the macros expand to nothing.
//
// libstdc++'s std::mutex carries no capability attributes, so a guarded member names a Mutex
// below and is locked with a MutexLock; both cost what std::mutex and std::unique_lock cost.
//
// Thread-safety: a Mutex is what std::mutex is; a MutexLock belongs to the thread that made it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <utility>

#if defined(__clang__)
#define ORVANTA_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ORVANTA_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) ORVANTA_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY ORVANTA_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) ORVANTA_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) ORVANTA_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) ORVANTA_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) ORVANTA_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) ORVANTA_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) ORVANTA_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) ORVANTA_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define RETURN_CAPABILITY(x) ORVANTA_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS ORVANTA_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace orvanta {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds a Mutex for its scope. The waits release the mutex while they block and hold it again
// when they return, so to the analysis the mutex stays held across them; a wait's predicate runs
// with the mutex held and says so with REQUIRES.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  template <typename Predicate>
  void Wait(std::condition_variable& cv, Predicate ready) {
    cv.wait(lock_, std::move(ready));
  }
  template <typename Rep, typename Period, typename Predicate>
  bool WaitFor(std::condition_variable& cv, std::chrono::duration<Rep, Period> limit,
               Predicate ready) {
    return cv.wait_for(lock_, limit, std::move(ready));
  }
  // Also ends when `stop` is requested; the result is the predicate's last value.
  template <typename Rep, typename Period, typename Predicate>
  bool WaitFor(std::condition_variable_any& cv, std::stop_token stop,
               std::chrono::duration<Rep, Period> limit, Predicate ready) {
    return cv.wait_for(lock_, stop, limit, std::move(ready));
  }
  template <typename Predicate>
  bool Wait(std::condition_variable_any& cv, std::stop_token stop, Predicate ready) {
    return cv.wait(lock_, stop, std::move(ready));
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace orvanta

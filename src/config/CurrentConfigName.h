// The name of the configuration the window holds ("" when none): what a save writes into and
// what the status line shows. Loads and saves-as set it on their workers, the window and the
// login side read it on the GUI thread.
//
// Thread-safety: every call takes a short lock; readers get a copy.
#pragma once

#include <string>
#include <utility>

#include "platform/ThreadAnnotations.h"

namespace orvanta {

class CurrentConfigName {
 public:
  [[nodiscard]] std::string Get() const {
    MutexLock lock(mutex_);
    return name_;
  }
  void Set(std::string name) {
    MutexLock lock(mutex_);
    name_ = std::move(name);
  }

 private:
  mutable Mutex mutex_;
  std::string name_ GUARDED_BY(mutex_);
};

}  // namespace orvanta

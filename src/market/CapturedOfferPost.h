// `CapturedOfferPost`: the offer form's POST body as the embedded browser was about to send it
// (URL-encoded in the page's charset, GBK on the marketplace). Empty at start; set by the capture
// of the offer form's submission; read and rewritten by publishing; never cleared by the capture.
//
// Thread-safety: every member may be called from any thread; `Update` runs its function under the
// lock, so compositions that read-modify-write take the body one at a time.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace orvanta {

class CapturedOfferPost {
 public:
  [[nodiscard]] std::string Text() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  [[nodiscard]] bool Empty() const {
    std::lock_guard lock(mutex_);
    return text_.empty();
  }
  void Set(std::string body) {
    std::lock_guard lock(mutex_);
    text_ = std::move(body);
  }
  // Runs `fn` on the body under the lock (the body may be changed in place).
  void Update(const std::function<void(std::string&)>& fn) {
    std::lock_guard lock(mutex_);
    fn(text_);
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;  // GUARDED_BY(mutex_)
};

}  // namespace orvanta

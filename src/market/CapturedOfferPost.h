// `CapturedOfferPost`: the offer form's POST body as the embedded browser was about to send it
// (URL-encoded in the page's charset, GBK on the marketplace). Empty at start; set by the capture
// of the offer form's submission; read by publishing, which composes every offer from a copy and
// never changes it; never cleared by the capture.
//
// Thread-safety: every member may be called from any thread.
#pragma once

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

 private:
  mutable std::mutex mutex_;
  std::string text_;  // GUARDED_BY(mutex_)
};

}  // namespace orvanta

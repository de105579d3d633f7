// `CapturedOfferPost`: the offer form's POST body as the embedded browser was about to send it
// (URL-encoded in the page's charset, GBK on the marketplace). Empty at start; set by the capture
// of the offer form's submission; read by publishing, which composes every offer from a copy and
// never changes it; never cleared by the capture. The charset the page encoded it in comes with it,
// so a reader can decode its fields (GBK on the marketplace, the default).
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <string>

#include "market/FormEncoding.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta {

class CapturedOfferPost {
 public:
  [[nodiscard]] std::string Text() const {
    MutexLock lock(mutex_);
    return text_;
  }
  [[nodiscard]] bool Empty() const {
    MutexLock lock(mutex_);
    return text_.empty();
  }
  [[nodiscard]] FormCharset Charset() const {
    MutexLock lock(mutex_);
    return charset_;
  }
  void Set(std::string body, FormCharset charset = FormCharset::Gbk) {
    MutexLock lock(mutex_);
    text_ = std::move(body);
    charset_ = charset;
  }

 private:
  mutable Mutex mutex_;
  std::string text_ GUARDED_BY(mutex_);
  FormCharset charset_ GUARDED_BY(mutex_) = FormCharset::Gbk;
};

}  // namespace orvanta

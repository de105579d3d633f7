// A pool of random text pieces: the sentence pool (pieces between "。") or the paragraph pool
// (pieces between empty lines, "\r\n\r\n"). The user edits the pool's text; the expansion draws
// one piece at a time and never gives the same piece twice in a row.
//
// Pieces made only of blanks and line breaks do not count: the line break that ends a pool text
// after its last "。" (as a loaded configuration writes it), a doubled "。" or a run of empty lines
// would otherwise be drawn as an empty sentence or paragraph. Other pieces are kept untrimmed.
//
// The text is split once per change and the pieces are kept until the text changes again, so a
// draw costs one random number and one copy of the piece, whatever the size of the pool.
//
// LastPick() is the 1-based number of the piece drawn last (0 before the first draw). It lives as
// long as the pool and is never reset, not even when the text changes or a configuration loads.
//
// Thread-safety: every member is safe to call from any thread. The text and its pieces are
// guarded by a mutex (readers take a shared snapshot); the last pick is an atomic. Two threads
// drawing at the same moment may both avoid the same previous piece; no stricter order is kept.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ThreadAnnotations.h"

namespace orvanta {

class TextPool {
 public:
  enum class Kind {
    kSentences,   // separator "。"; every "\r\n" is removed from the piece drawn
    kParagraphs,  // separator "\r\n\r\n"; pieces keep their inner line breaks
  };

  explicit TextPool(Kind kind) : kind_(kind) {}
  TextPool(const TextPool&) = delete;
  TextPool& operator=(const TextPool&) = delete;

  // Replaces the pool's text (CR LF line breaks). Setting the same text again keeps the pieces.
  void SetText(std::string text);
  [[nodiscard]] std::string Text() const;
  // Grows by one at every change of the text.
  [[nodiscard]] uint64_t Version() const;
  // Number of pieces of the current text that are not blank.
  [[nodiscard]] size_t PieceCount() const;

  // RandomSentence / RandomParagraph: draws a piece number r from 1..n; with n > 1 it draws again
  // while r equals LastPick(); stores r as LastPick() and returns piece r. An empty pool gives
  // the empty text (the first draw is still made, as the generator's sequence depends on it).
  [[nodiscard]] std::string Draw();

  [[nodiscard]] int LastPick() const { return lastPick_.load(std::memory_order_relaxed); }

  // Takes `other`'s text, pieces and last pick (pools of the same kind): draws from this pool
  // then give what draws from `other` would, and leave `other`'s no-repeat memory as it was.
  void CopyFrom(const TextPool& other);

 private:
  struct Pieces {
    std::string text;
    std::vector<std::string_view> views;  // into `text`
  };
  std::shared_ptr<const Pieces> Snapshot() const;

  const Kind kind_;
  mutable Mutex mutex_;
  std::string text_ GUARDED_BY(mutex_);
  uint64_t version_ GUARDED_BY(mutex_) = 0;
  mutable std::shared_ptr<const Pieces> pieces_ GUARDED_BY(mutex_);  // null until needed
  std::atomic<int> lastPick_{0};
};

}  // namespace orvanta

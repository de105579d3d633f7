// Where the placeholder expansion gets titles from. The title list implements it; the expansion
// only sees this interface.
//
// Contract (the title list's rules):
//   CurrentTitle(): the title of the list's first selected row followed by one blank (" "); a
//                   single blank when no row is selected.
//   RandomTitle():  the title of a uniformly drawn row followed by one blank; the empty text
//                   (no blank) when the list is empty.
// Thread-safety: implementations must be callable from any thread (the publishing worker expands
// descriptions while the user works in the list).
#pragma once

#include <string>
#include <vector>

#include "platform/ThreadAnnotations.h"

namespace orvanta {

class TitleSource {
 public:
  virtual ~TitleSource() = default;
  [[nodiscard]] virtual std::string CurrentTitle() const = 0;
  [[nodiscard]] virtual std::string RandomTitle() const = 0;
};

// A TitleSource over a plain vector of titles with an optional selected row (-1: none), for
// benchmarks, tests and callers without a title list. Thread-safe: a mutex guards the rows.
class VectorTitleSource final : public TitleSource {
 public:
  VectorTitleSource() = default;
  explicit VectorTitleSource(std::vector<std::string> titles, long selected = -1);

  void SetTitles(std::vector<std::string> titles);
  void SetSelected(long row);

  [[nodiscard]] std::string CurrentTitle() const override;
  [[nodiscard]] std::string RandomTitle() const override;

 private:
  mutable Mutex mutex_;
  std::vector<std::string> titles_ GUARDED_BY(mutex_);
  long selected_ GUARDED_BY(mutex_) = -1;
};

}  // namespace orvanta

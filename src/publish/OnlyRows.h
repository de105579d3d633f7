// The rows a run publishes when it must take only some rows of its range: the rows the journal's
// 重新发布 selected (TitleList::IsResendSelection), scattered over a list whose other rows were
// published before or never should be. Inclusive [first, last] runs, ascending, as
// TitleList::SelectedRanges gives them.
//
// A value; binary searches, thread-safe for readers.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace orvanta {

class OnlyRows {
 public:
  explicit OnlyRows(std::vector<std::pair<size_t, size_t>> ranges) : ranges_(std::move(ranges)) {}

  // The first row at or after `row` that is one of them; `past` when none is.
  [[nodiscard]] long NextFrom(long row, long past) const;
  [[nodiscard]] bool Contains(size_t row) const;

 private:
  std::vector<std::pair<size_t, size_t>> ranges_;
};

}  // namespace orvanta

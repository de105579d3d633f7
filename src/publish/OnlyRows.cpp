#include "publish/OnlyRows.h"

#include <algorithm>

namespace orvanta {

long OnlyRows::NextFrom(long row, long past) const {
  if (row < 0) row = 0;
  const size_t r = static_cast<size_t>(row);
  // The first run that does not end before the row.
  auto it = std::lower_bound(
      ranges_.begin(), ranges_.end(), r,
      [](const std::pair<size_t, size_t>& run, size_t x) { return run.second < x; });
  if (it == ranges_.end()) return past;
  const long next = static_cast<long>(std::max(it->first, r));
  return std::min(next, past);
}

bool OnlyRows::Contains(size_t row) const {
  const long r = static_cast<long>(row);
  return NextFrom(r, r + 1) == r;
}

}  // namespace orvanta

// Progress of the configuration load, shared between the title-list load worker (writer) and
// the start-up window's worker and the login window (readers).
//
// Thread-safety: every member is atomic; readers may poll at any time. The flags only ever go
// from false to true; the counters hold the numbers of the last title-list load.
#pragma once

#include <atomic>
#include <cstdint>

namespace orvanta {

struct LoadProgress {
  std::atomic<int> TitlesLoaded{0};
  std::atomic<int> TitlesTotal{0};
  std::atomic<bool> ConfigDataRead{false};
  std::atomic<bool> ConfigLoadFinished{false};

  // 100 once the load has finished; otherwise the whole percentage of the titles loaded so far
  // (0 before the first row, and while the total is not known yet).
  [[nodiscard]] int LoadPercent() const {
    if (ConfigLoadFinished.load()) return 100;
    const std::int64_t loaded = TitlesLoaded.load();
    const std::int64_t total = TitlesTotal.load();
    if (loaded <= 0 || total <= 0) return 0;
    return static_cast<int>(loaded * 100 / total);
  }
};

}  // namespace orvanta

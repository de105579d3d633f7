// `PreviewSeed`: the composition seed the last preview showed, kept so that the run's next
// publication composes the offer the seller looked at. It holds for that publication only, and
// only when it takes the previewed row with the previewed title under the previewed publish type;
// any other publication drops it (the seller's look was at another offer).
//
// Not thread-safe: the GUI thread keeps it (previews come back there, publications start there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orvanta {

class PreviewSeed {
 public:
  // A preview of this row, title and type was shown with `seed` ("换一组" shows another).
  void Keep(size_t row, std::string title, int typeIndex, uint64_t seed) {
    kept_ = Kept{row, std::move(title), typeIndex, seed};
  }
  void Forget() { kept_.reset(); }
  // For the publication about to start: the kept seed when it previewed this very offer, else
  // none. Either way the seed is spent.
  [[nodiscard]] std::optional<uint64_t> Take(size_t row, const std::string& title,
                                             int typeIndex) {
    std::optional<Kept> kept = std::move(kept_);
    kept_.reset();
    if (!kept || kept->row != row || kept->title != title || kept->typeIndex != typeIndex) {
      return std::nullopt;
    }
    return kept->seed;
  }

 private:
  struct Kept {
    size_t row;
    std::string title;
    int typeIndex;
    uint64_t seed;
  };
  std::optional<Kept> kept_;
};

}  // namespace orvanta

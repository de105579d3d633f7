#include "images/ImageChoice.h"

#include <algorithm>
#include <unordered_set>

#include "platform/Random.h"
#include "platform/TextUtil.h"

namespace orvanta {

namespace {

std::vector<std::string> Candidates(const std::vector<ImageRecord>& pictures) {
  std::vector<std::string> candidates;
  bool anyTicked =
      std::any_of(pictures.begin(), pictures.end(), [](const ImageRecord& r) { return r.checked; });
  for (const ImageRecord& r : pictures) {
    if (!anyTicked || r.checked) candidates.push_back(r.text);
  }
  return candidates;
}

}  // namespace

std::optional<size_t> PictureShortfall(const std::vector<ImageRecord>& pictures,
                                       std::string_view minpic) {
  const int least = ToIntOrZero(minpic);
  if (least <= 0) return std::nullopt;
  const std::vector<std::string> candidates = Candidates(pictures);
  const std::unordered_set<std::string_view> distinct(candidates.begin(), candidates.end());
  if (distinct.size() >= static_cast<size_t>(least)) return std::nullopt;
  return distinct.size();
}

std::vector<std::string> ChooseImages(const std::vector<ImageRecord>& pictures,
                                      std::string_view maxpic, ImageChoiceMode mode,
                                      std::string_view minpic) {
  std::vector<std::string> candidates = Candidates(pictures);
  const int max = std::max(ToIntOrZero(maxpic), ToIntOrZero(minpic));
  if (max <= 0 || candidates.empty()) return {};
  if (mode == ImageChoiceMode::kSequential && candidates.size() <= static_cast<size_t>(max)) {
    return candidates;
  }

  std::unordered_set<std::string_view> distinct(candidates.begin(), candidates.end());
  size_t n = std::min({static_cast<size_t>(max), candidates.size(), distinct.size()});
  // Drawing among the copies still in play and then removing every copy of the chosen address
  // gives each draw the odds of "repeat until new", without its unbounded repetitions.
  std::vector<std::string> pool = std::move(candidates);
  std::vector<std::string> chosen;
  chosen.reserve(n);
  while (chosen.size() < n) {
    size_t pick = static_cast<size_t>(RandomBetween(0, static_cast<int>(pool.size()) - 1));
    chosen.push_back(pool[pick]);
    std::erase(pool, chosen.back());
  }
  return chosen;
}

}  // namespace orvanta

#include "content/TitleSource.h"

#include <algorithm>

#include "platform/Random.h"

namespace orvanta {

VectorTitleSource::VectorTitleSource(std::vector<std::string> titles, long selected)
    : titles_(std::move(titles)), selected_(selected) {}

void VectorTitleSource::SetTitles(std::vector<std::string> titles) {
  MutexLock lock(mutex_);
  titles_ = std::move(titles);
}

void VectorTitleSource::SetSelected(long row) {
  MutexLock lock(mutex_);
  selected_ = row;
}

std::string VectorTitleSource::CurrentTitle() const {
  MutexLock lock(mutex_);
  if (selected_ < 0 || selected_ >= static_cast<long>(titles_.size())) return " ";
  return titles_[selected_] + " ";
}

std::string VectorTitleSource::RandomTitle() const {
  MutexLock lock(mutex_);
  if (titles_.empty()) return {};
  int last = static_cast<int>(std::min<size_t>(titles_.size() - 1, 0x7fffffff));
  return titles_[RandomBetween(0, last)] + " ";
}

}  // namespace orvanta

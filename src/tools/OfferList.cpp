#include "tools/OfferList.h"

namespace orvanta {

std::size_t OfferList::AppendNew(const std::vector<ParsedOffer>& offers, int listPage) {
  std::uint64_t firstKey = 0;
  std::size_t added = 0;
  {
    MutexLock lock(mutex_);
    for (const ParsedOffer& offer : offers) {
      if (!ids_.insert(offer.id).second) continue;
      OfferRow row;
      row.key = nextKey_++;
      row.id = offer.id;
      row.title = offer.title;
      row.date = offer.date;
      row.address = offer.page;
      row.listPage = listPage;
      if (added++ == 0) firstKey = row.key;
      indexOf_[row.key] = rows_.size();
      rows_.push_back(std::move(row));
    }
  }
  if (added > 0) observers_.Notify({OfferListChange::kAppended, firstKey, added});
  return added;
}

bool OfferList::IsOfferListed(std::string_view id) const {
  MutexLock lock(mutex_);
  return ids_.count(std::string(id)) > 0;
}

std::size_t OfferList::RowCount() const {
  MutexLock lock(mutex_);
  return rows_.size();
}

std::vector<std::uint64_t> OfferList::Keys() const {
  MutexLock lock(mutex_);
  std::vector<std::uint64_t> keys;
  keys.reserve(rows_.size());
  for (const OfferRow& row : rows_) keys.push_back(row.key);
  return keys;
}

std::vector<OfferRow> OfferList::Rows() const {
  MutexLock lock(mutex_);
  return rows_;
}

std::optional<OfferRow> OfferList::Row(std::uint64_t key) const {
  MutexLock lock(mutex_);
  auto it = indexOf_.find(key);
  if (it == indexOf_.end()) return std::nullopt;
  return rows_[it->second];
}

std::optional<OfferRow> OfferList::RowAt(std::size_t index) const {
  MutexLock lock(mutex_);
  if (index >= rows_.size()) return std::nullopt;
  return rows_[index];
}

// The pointer holds only while the lock is held, since an append or removal can move the rows.
OfferRow* OfferList::FindLocked(std::uint64_t key) {
  auto it = indexOf_.find(key);
  return it == indexOf_.end() ? nullptr : &rows_[it->second];
}

bool OfferList::SetTicked(std::uint64_t key, bool ticked) {
  {
    MutexLock lock(mutex_);
    OfferRow* row = FindLocked(key);
    if (!row) return false;
    if (row->ticked == ticked) return true;
    row->ticked = ticked;
  }
  observers_.Notify({OfferListChange::kCellsChanged, key, 1});
  return true;
}

bool OfferList::SetResult(std::uint64_t key, std::string result) {
  {
    MutexLock lock(mutex_);
    OfferRow* row = FindLocked(key);
    if (!row) return false;
    row->result = std::move(result);
  }
  observers_.Notify({OfferListChange::kCellsChanged, key, 1});
  return true;
}

bool OfferList::Remove(std::uint64_t key) {
  {
    MutexLock lock(mutex_);
    auto it = indexOf_.find(key);
    if (it == indexOf_.end()) return false;
    const std::size_t index = it->second;
    indexOf_.erase(it);
    ids_.erase(rows_[index].id);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    // Rows behind the removed one move up by one; their keys stay.
    for (std::size_t i = index; i < rows_.size(); ++i) indexOf_[rows_[i].key] = i;
  }
  observers_.Notify({OfferListChange::kRemoved, key, 1});
  return true;
}

void OfferList::TickAll() {
  {
    MutexLock lock(mutex_);
    for (OfferRow& row : rows_) row.ticked = true;
  }
  observers_.Notify({OfferListChange::kCellsChanged, 0, 0});
}

void OfferList::InvertTicks() {
  {
    MutexLock lock(mutex_);
    for (OfferRow& row : rows_) row.ticked = !row.ticked;
  }
  observers_.Notify({OfferListChange::kCellsChanged, 0, 0});
}

void OfferList::Clear() {
  {
    MutexLock lock(mutex_);
    rows_.clear();
    indexOf_.clear();
    ids_.clear();
  }
  observers_.Notify({OfferListChange::kCleared, 0, 0});
}

ObserverHandle OfferList::AddObserver(Observer observer) {
  return observers_.Add(std::move(observer));
}

}  // namespace orvanta

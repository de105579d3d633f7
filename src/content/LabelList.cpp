#include "content/LabelList.h"

#include <algorithm>

#include "platform/Random.h"

namespace orvanta {

// Starts with an empty vector, not a null pointer, so readers can dereference the snapshot
// unchecked.
LabelList::LabelList() : labels_(std::make_shared<const std::vector<LabelEntry>>()) {}

int LabelList::DrawFreeId() const {
  // Uniform among the free IDs: draw from 1..100 again while the number is taken. The caller
  // makes sure at least one is free.
  while (true) {
    int id = RandomBetween(1, kMaxLabels);
    bool taken = std::any_of(labels_->begin(), labels_->end(),
                             [id](const LabelEntry& e) { return e.ID == id; });
    if (!taken) return id;
  }
}

int LabelList::AddLabel(std::string name, std::string text) {
  MutexLock lock(mutex_);
  for (const auto& e : *labels_)
    if (e.标签备注 == name) return kNameTaken;
  if (labels_->size() >= static_cast<size_t>(kMaxLabels)) return kListFull;
  auto next = std::make_shared<std::vector<LabelEntry>>(*labels_);
  int id = DrawFreeId();
  next->push_back(LabelEntry{id, std::move(name), std::move(text)});
  labels_ = std::move(next);
  return id;
}

LabelList::Update LabelList::UpdateLabel(int id, std::string name, std::string text) {
  MutexLock lock(mutex_);
  for (const auto& e : *labels_)
    if (e.ID != id && e.标签备注 == name) return Update::kNameTaken;
  auto next = std::make_shared<std::vector<LabelEntry>>(*labels_);
  for (auto& e : *next) {
    if (e.ID != id) continue;
    e.标签备注 = std::move(name);
    e.标签内容 = std::move(text);
    labels_ = std::move(next);
    return Update::kUpdated;
  }
  return Update::kNoSuchLabel;
}

bool LabelList::RemoveLabel(int id) {
  MutexLock lock(mutex_);
  auto next = std::make_shared<std::vector<LabelEntry>>(*labels_);
  auto it =
      std::find_if(next->begin(), next->end(), [id](const LabelEntry& e) { return e.ID == id; });
  if (it == next->end()) return false;
  next->erase(it);
  labels_ = std::move(next);
  return true;
}

void LabelList::Clear() {
  MutexLock lock(mutex_);
  labels_ = std::make_shared<const std::vector<LabelEntry>>();
}

std::optional<LabelEntry> LabelList::FindByName(std::string_view name) const {
  Snapshot s = Current();
  for (const auto& e : *s)
    if (e.标签备注 == name) return e;
  return std::nullopt;
}

std::optional<LabelEntry> LabelList::FindById(int id) const {
  Snapshot s = Current();
  for (const auto& e : *s)
    if (e.ID == id) return e;
  return std::nullopt;
}

std::vector<LabelEntry> LabelList::Labels() const {
  // The temporary snapshot lives until the copy is complete, so a concurrent writer can't free the
  // vector midway.
  return *Current();
}

LabelList::Snapshot LabelList::Current() const {
  MutexLock lock(mutex_);
  return labels_;
}

size_t LabelList::Size() const {
  return Current()->size();
}

}  // namespace orvanta

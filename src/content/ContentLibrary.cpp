#include "content/ContentLibrary.h"

#include <algorithm>

#include "platform/Random.h"

namespace orvanta {

const char* ContentChoiceModeText(ContentChoiceMode mode) {
  return mode == ContentChoiceMode::k指定随机 ? "指定随机" : "全部随机";
}

int ContentLibrary::DrawFreeId() const {
  // At most 15 of the 100 numbers are taken, so this ends quickly.
  while (true) {
    int id = RandomBetween(1, 100);
    bool taken = std::any_of(items_.begin(), items_.end(),
                             [id](const ContentItem& e) { return e.ID == id; });
    if (!taken) return id;
  }
}

// The pointer refers into items_, so it is good only while the lock is held and no entry is added
// or removed.
ContentItem* ContentLibrary::FindLocked(int id) {
  for (auto& e : items_)
    if (e.ID == id) return &e;
  return nullptr;
}

int ContentLibrary::AddContent(std::string model, std::string name, std::string text, int checked) {
  MutexLock lock(mutex_);
  if (items_.size() >= kMaxEntries) return -1;
  ContentItem item;
  item.内容名字 = std::move(name);
  item.ID = DrawFreeId();
  item.内容文本 = std::move(text);
  item.model = std::move(model);
  item.是否选中 = checked ? 1 : 0;
  items_.push_back(std::move(item));
  return items_.back().ID;
}

bool ContentLibrary::RemoveContent(int id) {
  MutexLock lock(mutex_);
  auto it =
      std::find_if(items_.begin(), items_.end(), [id](const ContentItem& e) { return e.ID == id; });
  if (it == items_.end()) return false;
  items_.erase(it);
  if (currentId_ == id) currentId_ = 0;
  return true;
}

int ContentLibrary::SetContentField(int id, std::string_view field, std::string value) {
  MutexLock lock(mutex_);
  ContentItem* e = FindLocked(id);
  if (!e) return 0;
  if (field == "内容名字") {
    e->内容名字 = std::move(value);
  } else if (field == "内容文本") {
    e->内容文本 = std::move(value);
  } else if (field == "是否选中") {
    e->是否选中 = value == "是" ? 1 : 0;
  } else {
    return 0;
  }
  return 1;
}

std::string ContentLibrary::ShowContent(int id, std::string editorText) {
  MutexLock lock(mutex_);
  if (ContentItem* current = FindLocked(currentId_)) current->内容文本 = std::move(editorText);
  currentId_ = id;
  ContentItem* shown = FindLocked(id);
  return shown ? shown->内容文本 : std::string();
}

void ContentLibrary::Reset() {
  MutexLock lock(mutex_);
  items_.clear();
  currentId_ = 0;
}

std::optional<ContentItem> ContentLibrary::Find(int id) const {
  MutexLock lock(mutex_);
  for (const auto& e : items_)
    if (e.ID == id) return e;
  return std::nullopt;
}

std::vector<ContentItem> ContentLibrary::Items() const {
  MutexLock lock(mutex_);
  return items_;
}

size_t ContentLibrary::Size() const {
  MutexLock lock(mutex_);
  return items_.size();
}

int ContentLibrary::CurrentContentId() const {
  MutexLock lock(mutex_);
  return currentId_;
}

void ContentLibrary::SetCurrentContentId(int id) {
  MutexLock lock(mutex_);
  currentId_ = id;
}

ContentChoiceMode ContentLibrary::ChoiceMode() const {
  return mode_.load();
}
void ContentLibrary::SetChoiceMode(ContentChoiceMode mode) {
  mode_.store(mode);
}

std::vector<std::string> ContentLibrary::CandidateTexts(std::string_view kind) const {
  bool checkedOnly = mode_.load() == ContentChoiceMode::k指定随机;
  bool textOnly = kind == "text";
  MutexLock lock(mutex_);
  std::vector<std::string> out;
  for (const auto& e : items_) {
    if (checkedOnly && e.是否选中 != 1) continue;
    if (textOnly && e.model != "text") continue;
    out.push_back(e.内容文本);
  }
  return out;
}

}  // namespace orvanta

#include "publish/PublishTypes.h"

namespace orvanta {

std::string NormaliseFlag(std::string_view text) {
  return text == "true" ? "true" : "false";
}

bool PublishTypeList::AppendLocked(PublishType type) {
  if (types_.size() >= kMaxTypes) return false;
  type.发布类型是否选中 = NormaliseFlag(type.发布类型是否选中);
  type.是否禁用 = NormaliseFlag(type.是否禁用);
  const bool checked = type.发布类型是否选中 == "true";
  types_.push_back(std::move(type));
  if (checked) SelectLocked(static_cast<int>(types_.size()));
  return true;
}

bool PublishTypeList::Add(PublishType type) {
  {
    MutexLock lock(mutex_);
    if (!AppendLocked(std::move(type))) return false;
  }
  observers_.Notify();
  return true;
}

void PublishTypeList::Clear() {
  {
    MutexLock lock(mutex_);
    types_.clear();
    current_ = 0;
  }
  observers_.Notify();
}

void PublishTypeList::ReplaceAll(std::vector<PublishType> types) {
  {
    MutexLock lock(mutex_);
    types_.clear();
    current_ = 0;
    for (PublishType& type : types) {
      if (!AppendLocked(std::move(type))) break;
    }
  }
  observers_.Notify();
}

void PublishTypeList::Select(int index) {
  {
    MutexLock lock(mutex_);
    if (index < 0 || index > static_cast<int>(types_.size())) return;
    SelectLocked(index);
  }
  observers_.Notify();
}

// Index 0 matches no entry, since i + 1 starts at 1, so all flags become "false".
void PublishTypeList::SelectLocked(int index) {
  current_ = index;
  for (size_t i = 0; i < types_.size(); ++i) {
    types_[i].发布类型是否选中 = static_cast<int>(i) + 1 == index ? "true" : "false";
  }
}

int PublishTypeList::Current() const {
  MutexLock lock(mutex_);
  return current_;
}

std::string PublishTypeList::Field(int index, std::string_view name) const {
  MutexLock lock(mutex_);
  if (index < 1 || index > static_cast<int>(types_.size())) return {};
  const PublishType& t = types_[static_cast<size_t>(index) - 1];
  if (name == "发布内容模式") return t.发布内容模式;
  if (name == "发布web引用页面") return t.发布web引用页面;
  if (name == "发布类型是否选中") return t.发布类型是否选中;
  if (name == "发布类型名字") return t.发布类型名字;
  if (name == "发布类型POST地址") return t.发布类型POST地址;
  if (name == "发布成功文本") return t.发布成功文本;
  if (name == "发布类型标题") return t.发布类型标题;
  if (name == "是否禁用") return t.是否禁用;
  if (name == "发布模式") return t.发布模式;
  return {};
}

std::optional<PublishType> PublishTypeList::Type(int index) const {
  MutexLock lock(mutex_);
  if (index < 1 || index > static_cast<int>(types_.size())) return std::nullopt;
  return types_[static_cast<size_t>(index) - 1];
}

std::vector<PublishType> PublishTypeList::Snapshot() const {
  MutexLock lock(mutex_);
  return types_;
}

size_t PublishTypeList::Size() const {
  MutexLock lock(mutex_);
  return types_.size();
}

ObserverHandle PublishTypeList::AddObserver(Observer observer) {
  return observers_.Add(std::move(observer));
}

}  // namespace orvanta

#include "images/ImageLibrary.h"

#include <algorithm>
#include <bitset>
#include <unordered_set>

#include "images/ImageChoice.h"
#include "platform/Random.h"

namespace orvanta {

// ---- observers -------------------------------------------------------------------------------

ObserverHandle ImageLibrary::AddObserver(Observer observer) {
  return observers_.Add(std::move(observer));
}

// ---- helpers (mutex_ held) -------------------------------------------------------------------

int ImageLibrary::DrawFreeIdLocked() const {
  if (records_.size() >= static_cast<size_t>(kMaxRecords)) return -1;
  std::bitset<kMaxRecords + 1> used;
  for (const ImageRecord& r : records_) {
    if (r.id >= 1 && r.id <= kMaxRecords) used.set(static_cast<size_t>(r.id));
  }
  // A uniform draw among the free ids: the same odds as drawing 1..1000 until one is free, in
  // one draw however full the library is.
  int freeCount = kMaxRecords - static_cast<int>(used.count());
  // freeCount is at least 1, because a full list returned above. Example: with ids 1, 2 and 4 in
  // use and nth = 2, id 3 lowers nth to 1 and id 5 lowers it to 0, so 5 is returned.
  int nth = RandomBetween(1, freeCount);
  for (int id = 1; id <= kMaxRecords; ++id) {
    if (!used.test(static_cast<size_t>(id)) && --nth == 0) return id;
  }
  return -1;
}

// The caller holds mutex_, and any pointer it got from FindLocked may dangle afterwards, because
// push_back can move the records. Returns -1 with the library unchanged when it is full.
int ImageLibrary::AppendLocked(std::string text, bool checked, int parent, int kind) {
  int id = DrawFreeIdLocked();
  if (id < 0) return -1;
  records_.push_back(ImageRecord{id, parent, std::move(text), false, kind});
  if (kind == kImageGroup) {
    if (checked) SelectGroupLocked(id);
  } else {
    records_.back().checked = checked;
  }
  return id;
}

ImageRecord* ImageLibrary::FindLocked(int id) {
  auto it = std::find_if(records_.begin(), records_.end(),
                         [id](const ImageRecord& r) { return r.id == id; });
  return it == records_.end() ? nullptr : &*it;
}

// Ticks the group with this id and unticks the others, leaving picture ticks alone. The id is not
// checked here, so callers pass one they have just found or appended.
void ImageLibrary::SelectGroupLocked(int id) {
  for (ImageRecord& r : records_) {
    if (r.IsGroup()) r.checked = r.id == id;
  }
  currentGroup_ = id;
}

// ---- edits ------------------------------------------------------------------------------------

int ImageLibrary::NewRecord(std::string text, bool checked, int parent, int kind) {
  int id;
  {
    MutexLock lock(mutex_);
    id = AppendLocked(std::move(text), checked, parent, kind);
  }
  if (id < 0) return id;
  if (kind == kImageGroup) {
    observers_.Notify({ImageLibraryChange::kGroupAdded, id});
    if (checked) observers_.Notify({ImageLibraryChange::kCurrentGroup, id});
  } else {
    observers_.Notify({ImageLibraryChange::kImagesAdded, parent});
  }
  return id;
}

int ImageLibrary::AddGroup(std::string name) {
  return NewRecord(std::move(name), true, -1, kImageGroup);
}

bool ImageLibrary::RenameGroup(int id, std::string name) {
  if (name.empty()) return false;
  {
    MutexLock lock(mutex_);
    ImageRecord* group = FindLocked(id);
    if (!group || !group->IsGroup()) return false;
    group->text = std::move(name);
  }
  observers_.Notify({ImageLibraryChange::kGroupRenamed, id});
  return true;
}

std::optional<std::vector<int>> ImageLibrary::DeleteGroup(int id) {
  std::vector<int> pictures;
  bool wasCurrent = false;
  {
    MutexLock lock(mutex_);
    ImageRecord* group = FindLocked(id);
    if (!group || !group->IsGroup()) return std::nullopt;
    for (const ImageRecord& r : records_) {
      if (!r.IsGroup() && r.parent == id) pictures.push_back(r.id);
    }
    std::erase_if(records_, [id](const ImageRecord& r) {
      return r.id == id || (!r.IsGroup() && r.parent == id);
    });
    wasCurrent = currentGroup_ == id;
    if (wasCurrent) currentGroup_ = 0;
  }
  observers_.Notify({ImageLibraryChange::kGroupDeleted, id});
  if (wasCurrent) observers_.Notify({ImageLibraryChange::kCurrentGroup, 0});
  return pictures;
}

int ImageLibrary::AddImage(int group, std::string address) {
  auto added = AddImages(group, {std::move(address)});
  return added.empty() ? -1 : added.front().id;
}

std::vector<ImageRecord> ImageLibrary::AddImages(int group,
                                                 const std::vector<std::string>& addresses) {
  std::vector<ImageRecord> added;
  {
    MutexLock lock(mutex_);
    ImageRecord* g = FindLocked(group);
    if (!g || !g->IsGroup()) return {};
    for (const std::string& address : addresses) {
      if (AppendLocked(address, false, group, kImageEntry) < 0) break;
      added.push_back(records_.back());
    }
  }
  if (!added.empty()) observers_.Notify({ImageLibraryChange::kImagesAdded, group});
  return added;
}

ImageLibrary::NewImages ImageLibrary::AddNewImages(int group,
                                                   const std::vector<std::string>& addresses) {
  NewImages result;
  {
    MutexLock lock(mutex_);
    ImageRecord* g = FindLocked(group);
    if (!g || !g->IsGroup()) return {};
    std::unordered_set<std::string> held;
    for (const ImageRecord& r : records_)
      if (!r.IsGroup() && r.parent == group) held.insert(r.text);
    for (const std::string& address : addresses) {
      if (held.count(address)) {
        ++result.alreadyInGroup;
        continue;
      }
      if (AppendLocked(address, false, group, kImageEntry) < 0) break;
      result.added.push_back(records_.back());
      held.insert(address);
    }
  }
  if (!result.added.empty()) observers_.Notify({ImageLibraryChange::kImagesAdded, group});
  return result;
}

bool ImageLibrary::DeleteImage(int id) {
  {
    MutexLock lock(mutex_);
    auto it = std::find_if(records_.begin(), records_.end(),
                           [id](const ImageRecord& r) { return r.id == id && !r.IsGroup(); });
    if (it == records_.end()) return false;
    records_.erase(it);
  }
  observers_.Notify({ImageLibraryChange::kImageDeleted, id});
  return true;
}

bool ImageLibrary::SetTicked(int id, bool ticked) {
  {
    MutexLock lock(mutex_);
    ImageRecord* r = FindLocked(id);
    if (!r || r->IsGroup()) return false;
    r->checked = ticked;
  }
  observers_.Notify({ImageLibraryChange::kTicked, id});
  return true;
}

bool ImageLibrary::SelectGroup(int id) {
  {
    MutexLock lock(mutex_);
    ImageRecord* g = FindLocked(id);
    if (!g || !g->IsGroup()) return false;
    SelectGroupLocked(id);
  }
  observers_.Notify({ImageLibraryChange::kCurrentGroup, id});
  return true;
}

// ---- configuration ----------------------------------------------------------------------------

size_t ImageLibrary::Replace(ImageLibrarySettings settings, std::vector<LoadedImageGroup> groups) {
  size_t dropped = 0;
  {
    MutexLock lock(mutex_);
    records_.clear();
    currentGroup_ = 0;
    settings_ = std::move(settings);
    for (LoadedImageGroup& group : groups) {
      int gid = AppendLocked(std::move(group.name), group.checked, -1, kImageGroup);
      if (gid < 0) {
        dropped += 1 + group.images.size();
        continue;
      }
      for (LoadedImage& image : group.images) {
        if (AppendLocked(std::move(image.address), image.checked, gid, kImageEntry) < 0) ++dropped;
      }
    }
  }
  observers_.Notify({ImageLibraryChange::kReplaced, 0});
  return dropped;
}

ImageLibrarySnapshot ImageLibrary::Snapshot() const {
  MutexLock lock(mutex_);
  return ImageLibrarySnapshot{records_, settings_, currentGroup_, mode_};
}

void ImageLibrary::SetSettings(ImageLibrarySettings settings) {
  {
    MutexLock lock(mutex_);
    settings_ = std::move(settings);
  }
  observers_.Notify({ImageLibraryChange::kSettings, 0});
}

ImageLibrarySettings ImageLibrary::Settings() const {
  MutexLock lock(mutex_);
  return settings_;
}

void ImageLibrary::SetChoiceMode(ImageChoiceMode mode) {
  {
    MutexLock lock(mutex_);
    mode_ = mode;
  }
  observers_.Notify({ImageLibraryChange::kChoiceMode, 0});
}

ImageChoiceMode ImageLibrary::ChoiceMode() const {
  MutexLock lock(mutex_);
  return mode_;
}

// ---- reading ----------------------------------------------------------------------------------

std::vector<ImageRecord> ImageLibrary::Records() const {
  MutexLock lock(mutex_);
  return records_;
}

std::optional<ImageRecord> ImageLibrary::Find(int id) const {
  MutexLock lock(mutex_);
  for (const ImageRecord& r : records_) {
    if (r.id == id) return r;
  }
  return std::nullopt;
}

std::vector<ImageRecord> ImageLibrary::ImagesOf(int group) const {
  MutexLock lock(mutex_);
  std::vector<ImageRecord> out;
  for (const ImageRecord& r : records_) {
    if (!r.IsGroup() && r.parent == group) out.push_back(r);
  }
  return out;
}

int ImageLibrary::CurrentGroup() const {
  MutexLock lock(mutex_);
  return currentGroup_;
}

size_t ImageLibrary::Size() const {
  MutexLock lock(mutex_);
  return records_.size();
}

std::vector<ImageRecord> ImageLibrary::CurrentPicturesLocked() const {
  std::vector<ImageRecord> pictures;
  for (const ImageRecord& r : records_) {
    if (!r.IsGroup() && r.parent == currentGroup_ && currentGroup_ != 0) pictures.push_back(r);
  }
  return pictures;
}

std::optional<std::string> ImageLibrary::EmptyCurrentGroupName() const {
  MutexLock lock(mutex_);
  if (currentGroup_ == 0) return std::nullopt;
  std::optional<std::string> name;
  for (const ImageRecord& r : records_) {
    if (r.id == currentGroup_ && r.IsGroup()) name = r.text;
    if (!r.IsGroup() && r.parent == currentGroup_) return std::nullopt;
  }
  return name;
}

std::vector<std::string> ImageLibrary::ChooseOfferImages() const {
  std::vector<ImageRecord> pictures;
  ImageLibrarySettings settings;
  ImageChoiceMode mode;
  {
    MutexLock lock(mutex_);
    pictures = CurrentPicturesLocked();
    settings = settings_;
    mode = mode_;
  }
  return ChooseImages(pictures, settings.maxpic, mode, settings.minpic);
}

std::string ImageLibrary::OfferPictureShortage() const {
  std::vector<ImageRecord> pictures;
  std::string minpic;
  {
    MutexLock lock(mutex_);
    pictures = CurrentPicturesLocked();
    minpic = settings_.minpic;
  }
  const std::optional<size_t> held = PictureShortfall(pictures, minpic);
  return held ? kPictureShortagePrefix + std::to_string(*held) + " 张" : std::string();
}

}  // namespace orvanta

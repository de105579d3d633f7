// The image library: picture addresses in named groups, the group whose pictures offers take
// (the current group), and how many and in which way an offer takes them.
//
// Groups and pictures share one record layout (`ImageRecord`) and one list in insertion order,
// groups and pictures interleaved. Every record has an id drawn at random from 1..1000 that no
// other record has, so the library holds at most 1000 records: an add beyond that is refused
// (it returns -1 and changes nothing) instead of searching for a free id forever.
//
// The current group is also marked in the records: it is the one group whose `checked` is true
// (making a group current unmarks every other), so a configuration save and load keep it. It is
// the group the seller ticked for publishing; the window may show another group's pictures
// meanwhile without changing it.
//
// Thread-safety: every member is safe to call from any thread. One mutex guards the records, the
// current group and the settings; each call takes it once, and accessors return copies. The GUI
// edits the library while publishing workers choose pictures from it (ChooseOfferImages).
// Observers are called on the thread that made the change, after the data lock is released, as
// platform/ObserverList.h describes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ObserverList.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta {

inline constexpr int kImageGroup = 1;  // kind of a group record (`ImageGroup`)
inline constexpr int kImageEntry = 2;  // kind of a picture record (`ImageEntry`)

struct ImageRecord {
  int id = 0;            // 1..1000, unique among all records
  int parent = -1;       // -1 for a group; a picture's group id
  std::string text;      // group name, or picture address
  bool checked = false;  // group: the current group; picture: ticked for publishing
  int kind = kImageGroup;

  [[nodiscard]] bool IsGroup() const { return kind == kImageGroup; }
  bool operator==(const ImageRecord&) const = default;
};

// Read and saved with the configuration. `title` captions the tree's root; `maxpic` (read as an
// integer) is the number of pictures per offer, `minpic` (read alike) the least an offer carries;
// `regx` is carried unchanged.
struct ImageLibrarySettings {
  std::string title;
  std::string regx;
  std::string minpic;
  std::string maxpic;
  bool operator==(const ImageLibrarySettings&) const = default;
};

inline constexpr char kPictureShortagePrefix[] = "图片不足：分组只有 ";

// How ChooseOfferImages picks: kUnset (at program start) behaves as kRandom.
enum class ImageChoiceMode { kUnset = 0, kSequential = 1, kRandom = 2 };

// Everything a configuration save writes, read under one lock.
struct ImageLibrarySnapshot {
  std::vector<ImageRecord> records;  // insertion order
  ImageLibrarySettings settings;
  int currentGroup = 0;  // 0: none
  ImageChoiceMode choiceMode = ImageChoiceMode::kUnset;
};

// One group as a configuration load reads it, in document order.
struct LoadedImage {
  std::string address;
  bool checked = false;
};
struct LoadedImageGroup {
  std::string name;
  bool checked = false;  // the last checked group of a load becomes the current group
  std::vector<LoadedImage> images;
};

struct ImageLibraryChange {
  enum Kind {
    kReplaced,      // a load replaced everything (settings included)
    kGroupAdded,    // id: the group
    kGroupRenamed,  // id: the group
    kGroupDeleted,  // id: the group (its pictures went with it)
    kImagesAdded,   // id: their group
    kImageDeleted,  // id: the picture
    kTicked,        // id: the picture
    kCurrentGroup,  // id: the new current group (0: none)
    kSettings,
    kChoiceMode,
  };
  Kind kind;
  int id = 0;
};

class ImageLibrary {
 public:
  static constexpr int kMaxRecords = 1000;
  static constexpr char kNewGroupName[] = "新图片分组";

  ImageLibrary() = default;
  ImageLibrary(const ImageLibrary&) = delete;
  ImageLibrary& operator=(const ImageLibrary&) = delete;

  // ---- the record constructor and the edits
  // Draws a free id, appends the record and returns the id; -1 when the library is full.
  // A group record that is `checked` becomes the current group.
  [[nodiscard]] int NewRecord(std::string text, bool checked, int parent, int kind);
  // A new group (made current); -1 when the library is full.
  [[nodiscard]] int AddGroup(std::string name = kNewGroupName);
  // Refused (false) for an empty name or an id that is not a group.
  bool RenameGroup(int id, std::string name);
  // Removes the group and all its pictures; returns the pictures' ids in list order, or nullopt
  // when `id` is not a group. The current group becomes 0 when it was this one.
  std::optional<std::vector<int>> DeleteGroup(int id);
  // One unticked picture in the group; -1 when the library is full or `group` is not a group.
  // The address is taken as given (not checked, not de-duplicated).
  [[nodiscard]] int AddImage(int group, std::string address);
  // Unticked pictures in order until the library is full; returns the records added (fewer
  // than `addresses` when it filled up, none when `group` is not a group).
  std::vector<ImageRecord> AddImages(int group, const std::vector<std::string>& addresses);
  // As AddImages, for addresses the group does not hold yet: an address already in the group, or
  // repeated in `addresses`, is left out and counted (an album synchronised twice brings the
  // same pictures again).
  struct NewImages {
    std::vector<ImageRecord> added;
    size_t alreadyInGroup = 0;
  };
  NewImages AddNewImages(int group, const std::vector<std::string>& addresses);
  // False when `id` is not a picture.
  bool DeleteImage(int id);
  bool SetTicked(int id, bool ticked);
  // Makes `id` the current group (all groups unmarked, this one marked); false (and nothing
  // changes) when it is not a group.
  bool SelectGroup(int id);

  // ---- configuration
  // Replaces records, settings and current group with a load's groups, in order, through the
  // record constructor; the choice mode is kept. Returns how many records did not fit into
  // 1000 (they are left out).
  [[nodiscard]] size_t Replace(ImageLibrarySettings settings, std::vector<LoadedImageGroup> groups);
  [[nodiscard]] ImageLibrarySnapshot Snapshot() const;
  void SetSettings(ImageLibrarySettings settings);
  [[nodiscard]] ImageLibrarySettings Settings() const;
  void SetChoiceMode(ImageChoiceMode mode);
  [[nodiscard]] ImageChoiceMode ChoiceMode() const;

  // ---- reading
  [[nodiscard]] std::vector<ImageRecord> Records() const;
  [[nodiscard]] std::optional<ImageRecord> Find(int id) const;
  // The group's pictures in list order.
  [[nodiscard]] std::vector<ImageRecord> ImagesOf(int group) const;
  [[nodiscard]] int CurrentGroup() const;
  // The name of the current group when it holds no picture (every offer would lack its
  // pictures); nothing when there is no current group or it has pictures.
  [[nodiscard]] std::optional<std::string> EmptyCurrentGroupName() const;
  [[nodiscard]] size_t Size() const;

  // The addresses for one offer, from the current group (see ImageChoice.h).
  [[nodiscard]] std::vector<std::string> ChooseOfferImages() const;
  // Why no offer can be composed from the current group: "图片不足：分组只有 N 张" when it holds
  // fewer pictures an offer may take than `minpic`; empty when it holds enough.
  [[nodiscard]] std::string OfferPictureShortage() const;

  // ---- observers
  using Observer = std::function<void(const ImageLibraryChange&)>;
  // Subscribed while the handle lives; letting it go waits for a running call of the observer.
  [[nodiscard]] ObserverHandle AddObserver(Observer observer);

 private:
  [[nodiscard]] int DrawFreeIdLocked() const REQUIRES(mutex_);
  [[nodiscard]] std::vector<ImageRecord> CurrentPicturesLocked() const REQUIRES(mutex_);
  int AppendLocked(std::string text, bool checked, int parent, int kind) REQUIRES(mutex_);
  ImageRecord* FindLocked(int id) REQUIRES(mutex_);
  void SelectGroupLocked(int id) REQUIRES(mutex_);

  mutable Mutex mutex_;
  std::vector<ImageRecord> records_ GUARDED_BY(mutex_);
  int currentGroup_ GUARDED_BY(mutex_) = 0;
  ImageLibrarySettings settings_ GUARDED_BY(mutex_);
  ImageChoiceMode mode_ GUARDED_BY(mutex_) = ImageChoiceMode::kUnset;

  ObserverList<ImageLibraryChange> observers_;
};

// The pictures of the current group for one offer (what the publishing workers call).
[[nodiscard]] inline std::vector<std::string> ChooseOfferImages(const ImageLibrary& library) {
  return library.ChooseOfferImages();
}

}  // namespace orvanta

// The publish types: where offers are posted and which answer text means success. At most four,
// entry i (1-based) belonging to the radio button `fabuleixing`i. They come from the
// configuration ("发布单选框组"); the program itself defines no addresses or success texts.
//
// `CurrentPublishType` is the 1-based index of the selected type, 0 when none is selected. A
// configuration load replaces the whole list at once (ReplaceAll), which also sets the current
// type from the entry marked checked.
//
// Thread-safety: every member may be called from any thread; one mutex guards the list and the
// current index, and accessors return copies. Observers run on the thread that made the change,
// after the lock is released (the radio buttons post themselves to the GUI thread from there), as
// platform/ObserverList.h describes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ObserverList.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta {

struct PublishType {
  std::string 发布内容模式;     // content mode; stored, no effect on publishing
  std::string 发布web引用页面;  // page with the offer form, shown in `互联网浏览器2`
  std::string 发布类型是否选中 = "false";  // "true" for the selected type
  std::string 发布类型名字;                // internal name
  std::string 发布类型POST地址;            // where composed offers are posted
  std::string 发布成功文本;                // its presence in the answer means success
  std::string 发布类型标题;        // radio button caption; written into the 发布类型 cell
  std::string 是否禁用 = "false";  // "true": the radio button is disabled
  std::string 发布模式;            // posting mode; stored, no effect on publishing

  bool operator==(const PublishType&) const = default;
};

class PublishTypeList {
 public:
  static constexpr size_t kMaxTypes = 4;
  using Observer = std::function<void()>;

  PublishTypeList() = default;
  PublishTypeList(const PublishTypeList&) = delete;
  PublishTypeList& operator=(const PublishTypeList&) = delete;

  // Appends a type (its two flags normalised to "true"/"false"); false when four exist already.
  // Selects it when it is marked checked.
  bool Add(PublishType type);
  // Empties the list; CurrentPublishType = 0.
  void Clear();
  // A configuration load in one step: Clear, then Add each of `types` (the first four), the last
  // one marked checked becoming current. Observers hear one change.
  void ReplaceAll(std::vector<PublishType> types);

  // `SelectPublishType`: CurrentPublishType = index and that type is marked checked; the other
  // types are unmarked (they are one radio group). 0 selects none; an index past the list is
  // ignored.
  void Select(int index);
  // `CurrentPublishType`.
  [[nodiscard]] int Current() const;

  // `PublishTypeField`: a copy of the named field (the nine Chinese field names) of type
  // `index` (1-based); the empty text for another name or an index outside the list.
  [[nodiscard]] std::string Field(int index, std::string_view name) const;
  [[nodiscard]] std::optional<PublishType> Type(int index) const;
  [[nodiscard]] std::vector<PublishType> Snapshot() const;
  [[nodiscard]] size_t Size() const;

  // Subscribed while the handle lives; letting it go waits for a running call of the observer.
  [[nodiscard]] ObserverHandle AddObserver(Observer observer);

 private:
  void SelectLocked(int index) REQUIRES(mutex_);
  // Appends one type with its flags normalised (a checked one becomes current); false when the
  // list is full.
  bool AppendLocked(PublishType type) REQUIRES(mutex_);

  mutable Mutex mutex_;
  std::vector<PublishType> types_ GUARDED_BY(mutex_);
  int current_ GUARDED_BY(mutex_) = 0;

  ObserverList<> observers_;
};

// The value of a "true"/"false" flag as the configuration stores it: "true" stays, anything
// else is "false".
[[nodiscard]] std::string NormaliseFlag(std::string_view text);

}  // namespace orvanta

// The additional labels: named snippets of text that a description refers to as
// 【附加标签,name】. The list keeps creation (or load) order; lookups by name take the first entry
// in that order. IDs are drawn from 1..100 and are unique among the current labels, so the list
// holds at most 100 labels.
//
// Thread-safety: every member is safe to call from any thread. Writers replace an immutable
// snapshot under a short lock; readers (the publishing worker's expansion) take the snapshot and
// read it without holding the lock.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ThreadAnnotations.h"

namespace orvanta {

struct LabelEntry {
  int ID = 0;
  std::string 标签备注;  // the name used in 【附加标签,name】
  std::string 标签内容;  // the text that replaces the placeholder

  bool operator==(const LabelEntry&) const = default;
};

class LabelList {
 public:
  static constexpr int kMaxLabels = 100;  // IDs are 1..100
  // AddLabel results besides a new ID.
  static constexpr int kNameTaken = 0;
  static constexpr int kListFull = -1;

  using Snapshot = std::shared_ptr<const std::vector<LabelEntry>>;

  LabelList();
  LabelList(const LabelList&) = delete;
  LabelList& operator=(const LabelList&) = delete;

  // Appends a label and returns its new ID; kNameTaken when a label already has exactly this
  // name; kListFull when 100 labels exist.
  [[nodiscard]] int AddLabel(std::string name, std::string text);
  enum class Update { kUpdated, kNameTaken, kNoSuchLabel };
  // Sets both texts of the label with this ID. A label keeps its own name or takes a free one:
  // kNameTaken (nothing changed) when another label already has exactly this name.
  [[nodiscard]] Update UpdateLabel(int id, std::string name, std::string text);
  // Removes the label with this ID; false when there is none.
  bool RemoveLabel(int id);
  // Empties the list (a configuration load starts with it).
  void Clear();

  // The first label in list order whose name equals `name` exactly.
  [[nodiscard]] std::optional<LabelEntry> FindByName(std::string_view name) const;
  [[nodiscard]] std::optional<LabelEntry> FindById(int id) const;
  // A copy of the list, for the configuration save and the name panel.
  [[nodiscard]] std::vector<LabelEntry> Labels() const;
  // The current list without copying it; stays valid and unchanged while held.
  [[nodiscard]] Snapshot Current() const;
  [[nodiscard]] size_t Size() const;

 private:
  int DrawFreeId() const REQUIRES(mutex_);

  mutable Mutex mutex_;
  Snapshot labels_ GUARDED_BY(mutex_);
};

}  // namespace orvanta

// The description library: at most 15 descriptions (HTML or plain text, with placeholders), in
// creation (or load) order, each with an ID drawn from 1..100 that is unique in the library.
// Also holds which entry the editor shows (CurrentContentId) and how a description is chosen for
// an offer (ContentChoiceMode).
//
// Thread-safety: every member is safe to call from any thread; a mutex guards the entries and
// every call works on them under it (accessors return copies). The GUI edits the library while
// the publishing worker chooses descriptions from it.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ThreadAnnotations.h"

namespace orvanta {

struct ContentItem {
  std::string 内容名字;        // name shown in the tree
  int ID = 0;                  // 1..100, unique in the library; the tree item's value
  std::string 内容文本;        // the description, with placeholders; CR LF line breaks
  std::string model = "html";  // "html" or "text"
  int 是否选中 = 0;            // 1 when checked in the tree

  bool operator==(const ContentItem&) const = default;
};

// "全部随机": choose among all entries; "指定随机": among the checked entries only.
enum class ContentChoiceMode { k全部随机, k指定随机 };
[[nodiscard]] const char* ContentChoiceModeText(ContentChoiceMode mode);

class ContentLibrary {
 public:
  static constexpr size_t kMaxEntries = 15;

  ContentLibrary() = default;
  ContentLibrary(const ContentLibrary&) = delete;
  ContentLibrary& operator=(const ContentLibrary&) = delete;

  // Appends an entry and returns its new ID, or -1 when the library already holds 15 entries.
  [[nodiscard]] int AddContent(std::string model = "html", std::string name = "新内容",
                               std::string text = {}, int checked = 0);
  // Removes the entry with this ID; CurrentContentId becomes 0 when it named that entry.
  bool RemoveContent(int id);
  // 1 when applied, 0 otherwise: "内容名字" sets the name, "内容文本" the text, "是否选中" the
  // checked flag (1 for "是", 0 for anything else). Unknown field names and IDs give 0.
  [[nodiscard]] int SetContentField(int id, std::string_view field, std::string value);
  // Stores `editorText` into the entry named by CurrentContentId (when it names one), makes `id`
  // current and returns that entry's text (empty when there is none), all in one step.
  [[nodiscard]] std::string ShowContent(int id, std::string editorText);
  // Empties the library; CurrentContentId = 0. The choice mode is kept.
  void Reset();

  [[nodiscard]] std::optional<ContentItem> Find(int id) const;
  [[nodiscard]] std::vector<ContentItem> Items() const;
  [[nodiscard]] size_t Size() const;

  [[nodiscard]] int CurrentContentId() const;
  void SetCurrentContentId(int id);
  [[nodiscard]] ContentChoiceMode ChoiceMode() const;
  void SetChoiceMode(ContentChoiceMode mode);

  // The candidates of ChooseDescription: with 全部随机 every entry, with 指定随机 the checked
  // ones; for kind "text" only entries of model "text" (any other kind takes both models).
  // Library order.
  [[nodiscard]] std::vector<std::string> CandidateTexts(std::string_view kind) const;

 private:
  int DrawFreeId() const REQUIRES(mutex_);
  ContentItem* FindLocked(int id) REQUIRES(mutex_);

  mutable Mutex mutex_;
  std::vector<ContentItem> items_ GUARDED_BY(mutex_);
  int currentId_ GUARDED_BY(mutex_) = 0;
  std::atomic<ContentChoiceMode> mode_{ContentChoiceMode::k全部随机};
};

}  // namespace orvanta

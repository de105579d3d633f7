// The title list: the rows a publishing run works through, one offer per row, and which of them
// are selected.
//
// A row (`TitleRow`) has four cells: 序号 (number), 标题 (title), 发布类型 (publish type) and 状态
// (status). Row indexes are 0-based in display order. A row added gets the row count right after
// it was added, and a deletion renumbers the rows 1..n, so 序号 is always the row's place.
//
// Storage is compact for lists of a million titles: titles live in one chunked text arena,
// publish types and statuses (few distinct texts, mostly empty) are interned, and a row record is
// 24 bytes.
//
// Every title that enters the list (a file, typed, generated, loaded) is checked once against
// GBK, the marketplace form's charset (titles/GbkFit.h); a title that does not fit is marked so
// the window can show it. The check is linear in the title and its result is one bit of the row.
//
// Thread-safety: every member function is safe to call from any thread; one mutex inside guards
// the rows and the selection. Accessors return copies or run a callback under the lock (keep such
// callbacks short and never call back into the list from them). Observers are called on the
// thread that made the change, after the data lock is released, as platform/ObserverList.h
// describes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/ObserverList.h"
#include "platform/ThreadAnnotations.h"
#include "titles/TextArena.h"

namespace orvanta {

struct TitleRow {
  long number = 0;          // 序号
  std::string title;        // 标题
  std::string publishType;  // 发布类型
  std::string status;       // 状态
};

// A row as stored by a configuration (number is assigned on append).
struct TitleRowInput {
  std::string_view title;
  std::string_view publishType;
  std::string_view status;
};

// What changed, for observers. Rows [first, first + count).
struct TitleListChange {
  enum Kind {
    kAppended,      // rows appended at the end
    kCellsChanged,  // publish type / status of existing rows
    kReset,         // rows removed or replaced: indexes before the change mean nothing now
    kSelection,     // the selection changed
  };
  Kind kind;
  size_t first = 0;
  size_t count = 0;
};

class TitleList {
 public:
  using Observer = std::function<void(const TitleListChange&)>;

  TitleList();
  ~TitleList();
  TitleList(const TitleList&) = delete;
  TitleList& operator=(const TitleList&) = delete;

  // ---- observers
  // Subscribed while the handle lives; letting it go waits for a running call of the observer.
  [[nodiscard]] ObserverHandle AddObserver(Observer observer);

  // ---- reading
  [[nodiscard]] size_t RowCount() const;
  [[nodiscard]] std::optional<TitleRow> Row(size_t index) const;
  // Title of a row; empty when the index is out of range.
  [[nodiscard]] std::string Title(size_t index) const;
  // Copies of every row (for saving).
  [[nodiscard]] std::vector<TitleRow> Rows() const;
  // Runs `fn(index, number, title, publishType, status)` for rows [first, last) under the lock;
  // the views are valid only during the call.
  void ForEachRow(size_t first, size_t last,
                  const std::function<void(size_t, long, std::string_view, std::string_view,
                                           std::string_view)>& fn) const;
  // Bumped whenever rows are removed or replaced (not on appends or cell writes).
  [[nodiscard]] uint64_t StructureVersion() const;
  // True when the row's title holds a character GBK cannot carry (it would be sent as "&#N;");
  // false for a row that does not exist.
  [[nodiscard]] bool TitleLacksGbk(size_t index) const;
  // How many rows TitleLacksGbk.
  [[nodiscard]] size_t TitlesLackingGbk() const;

  // ---- adding (each returns the index of the first row added)
  size_t AppendTitle(std::string_view title);
  size_t AppendTitles(std::span<const std::string_view> titles);
  size_t AppendRows(std::span<const TitleRowInput> rows);
  // Makes room for `more` rows beyond the current ones, so a loader that knows its total does not
  // copy the rows (under the lock) each time the storage grows.
  void Reserve(size_t more);
  // Replaces every row (a configuration load): rows numbered 1..n, selection cleared.
  void Assign(std::span<const TitleRowInput> rows);

  // ---- cells; false when the row does not exist (it may have been deleted meanwhile)
  bool SetPublishType(size_t index, std::string_view text);
  bool SetStatus(size_t index, std::string_view text);
  // Empties every 状态 cell; 发布类型 cells keep their text.
  void ClearStatuses();

  // Removes the characters GBK cannot carry from every marked title (TitleLacksGbk). A title
  // made of nothing else (or of blanks besides) stays as it is, and marked: an empty row would
  // only fail at publishing.
  struct GbkStrip {
    size_t changed = 0;   // titles that now fit
    size_t unchanged = 0;  // marked titles left as they were
  };
  GbkStrip StripCharsLackingGbk();

  // ---- removing
  // Deletes the selected rows and numbers the rest 1..n; returns how many were deleted.
  size_t DeleteSelected();
  void Clear();

  // ---- selection
  void SetSelected(size_t index, bool selected);
  // Sets rows [first, last] (inclusive, clamped) selected or not.
  void SetRangeSelected(size_t first, size_t last, bool selected);
  // Selects exactly this row (others deselected).
  void SelectOnly(size_t index);
  void ClearSelection();
  // `DeselectAllTitles`: what a publishing run does when it starts.
  void DeselectAllTitles() { ClearSelection(); }
  [[nodiscard]] bool IsSelected(size_t index) const;
  // The first selected row, -1 when none: the row being published.
  [[nodiscard]] long FirstSelected() const;
  [[nodiscard]] size_t SelectedCount() const;
  [[nodiscard]] std::vector<size_t> SelectedRows() const;
  // Selected rows as inclusive [first, last] runs, ascending.
  [[nodiscard]] std::vector<std::pair<size_t, size_t>> SelectedRanges() const;

  // `CurrentTitle`: title of the first selected row plus one blank (just " " when none).
  [[nodiscard]] std::string CurrentTitle() const;
  // `RandomTitle`: title of a uniformly drawn row plus one blank; empty when the list is empty.
  [[nodiscard]] std::string RandomTitle() const;

  // ---- sending titles again (the journal's 重新发布; TitleListResend.cpp)
  // Titles compare trimmed of blanks and full-width spaces (TrimTitle). One pass over the rows
  // and a hash of the titles asked for: linear in both.
  // The titles of `titles` that no row holds, in their order, each once.
  [[nodiscard]] std::vector<std::string> TitlesNotInList(std::span<const std::string> titles) const;
  struct Resend {
    size_t inList = 0;    // rows selected with their 状态 emptied
    size_t appended = 0;  // titles appended (selected) at the end
  };
  // Selects the first row that holds each of `titles`, its 状态 emptied, and no other row; with
  // `appendMissing` the titles no row holds are appended, selected. The selection made is
  // remembered (IsResendSelection).
  Resend SelectForResend(std::span<const std::string> titles, bool appendMissing);
  // True while the selection is exactly the one the last SelectForResend made and no row was
  // removed since: a run then publishes the selected rows only, not the span between them.
  [[nodiscard]] bool IsResendSelection() const;

 private:
  struct Rec {
    const char* text;  // into arena_
    uint32_t length : 30;
    uint32_t selected : 1;
    uint32_t lacksGbk : 1;  // the title does not fit the GBK form
    uint32_t number;
    uint32_t type;    // into pool_, 0 = empty
    uint32_t status;  // into pool_, 0 = empty
  };
  static_assert(sizeof(Rec) == 24);

  void ReserveLocked(size_t more) REQUIRES(mutex_);
  void AppendLocked(std::string_view title, std::string_view type, std::string_view status)
      REQUIRES(mutex_);
  uint32_t InternLocked(std::string_view text) REQUIRES(mutex_);
  void CompactArenaLocked() REQUIRES(mutex_);
  void CompactPoolLocked() REQUIRES(mutex_);
  std::string_view TitleLocked(const Rec& r) const REQUIRES(mutex_) { return {r.text, r.length}; }
  long FirstSelectedLocked() const REQUIRES(mutex_);
  std::vector<std::pair<size_t, size_t>> SelectedRangesLocked() const REQUIRES(mutex_);

  mutable Mutex mutex_;
  std::vector<Rec> rows_ GUARDED_BY(mutex_);
  TextArena arena_ GUARDED_BY(mutex_);
  size_t liveBytes_ GUARDED_BY(mutex_) = 0;
  std::vector<std::string> pool_ GUARDED_BY(mutex_);
  std::unordered_map<std::string, uint32_t> poolIds_ GUARDED_BY(mutex_);
  size_t selectedCount_ GUARDED_BY(mutex_) = 0;
  size_t lacksGbkCount_ GUARDED_BY(mutex_) = 0;
  // No row before it is selected.
  mutable size_t firstSelectedHint_ GUARDED_BY(mutex_) = 0;
  // Written under the lock, read without it: the window asks for both on every view update and
  // must not wait while a loader appends a batch.
  std::atomic<size_t> rowCount_ = 0;
  std::atomic<uint64_t> structureVersion_ = 0;

  // What the last SelectForResend selected, and the structure it selected it in.
  std::vector<std::pair<size_t, size_t>> resendRanges_ GUARDED_BY(mutex_);
  uint64_t resendStructure_ GUARDED_BY(mutex_) = 0;

  ObserverList<TitleListChange> observers_;
};

// A title as the list and the journal compare it: blanks and full-width spaces trimmed.
[[nodiscard]] std::string_view TrimTitle(std::string_view title);

}  // namespace orvanta

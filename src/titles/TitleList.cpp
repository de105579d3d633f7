#include "titles/TitleList.h"

#include <algorithm>
#include <limits>

#include "platform/Random.h"
#include "platform/TextUtil.h"
#include "titles/GbkFit.h"

namespace orvanta {
namespace {
// A title longer than this is cut: the record keeps its length in 30 bits (a title file is at
// most 256 MB, so only a caller's own giant text meets the cut).
constexpr size_t kMaxTitleBytes = (size_t{1} << 30) - 1;
}  // namespace

TitleList::TitleList() {
  // Slot 0 is the empty text, so a type or status id of 0 reads as an empty cell.
  pool_.emplace_back();
}
TitleList::~TitleList() = default;

ObserverHandle TitleList::AddObserver(Observer observer) {
  return observers_.Add(std::move(observer));
}

// ---- reading ------------------------------------------------------------------------------

size_t TitleList::RowCount() const {
  // Takes no lock. Writers store the count once per change, so a batch being appended shows up as
  // a whole, not row by row.
  return rowCount_.load();
}

std::optional<TitleRow> TitleList::Row(size_t index) const {
  MutexLock lock(mutex_);
  if (index >= rows_.size()) return std::nullopt;
  const Rec& r = rows_[index];
  return TitleRow{r.number, std::string(TitleLocked(r)), pool_[r.type], pool_[r.status]};
}

std::string TitleList::Title(size_t index) const {
  MutexLock lock(mutex_);
  if (index >= rows_.size()) return {};
  return std::string(TitleLocked(rows_[index]));
}

std::vector<TitleRow> TitleList::Rows() const {
  MutexLock lock(mutex_);
  std::vector<TitleRow> out;
  out.reserve(rows_.size());
  for (const Rec& r : rows_)
    out.push_back({r.number, std::string(TitleLocked(r)), pool_[r.type], pool_[r.status]});
  return out;
}

void TitleList::ForEachRow(
    size_t first, size_t last,
    const std::function<void(size_t, long, std::string_view, std::string_view, std::string_view)>&
        fn) const {
  MutexLock lock(mutex_);
  last = std::min(last, rows_.size());
  for (size_t i = first; i < last; ++i) {
    const Rec& r = rows_[i];
    fn(i, r.number, TitleLocked(r), pool_[r.type], pool_[r.status]);
  }
}

uint64_t TitleList::StructureVersion() const {
  return structureVersion_.load();
}

bool TitleList::TitleLacksGbk(size_t index) const {
  MutexLock lock(mutex_);
  return index < rows_.size() && rows_[index].lacksGbk;
}

size_t TitleList::TitlesLackingGbk() const {
  MutexLock lock(mutex_);
  return lacksGbkCount_;
}

// ---- adding -------------------------------------------------------------------------------

uint32_t TitleList::InternLocked(std::string_view text) {
  // Empty text is kept out of poolIds_ and maps straight to slot 0.
  if (text.empty()) return 0;
  auto it = poolIds_.find(std::string(text));
  if (it != poolIds_.end()) return it->second;
  // The new id is the index the text is about to get, so it is taken before the append: a pool of
  // 3 texts gives id 3.
  auto id = static_cast<uint32_t>(pool_.size());
  pool_.emplace_back(text);
  poolIds_.emplace(pool_.back(), id);
  return id;
}

void TitleList::ReserveLocked(size_t more) {
  // Grow geometrically: reserving the exact size batch after batch would copy the rows each time.
  size_t need = rows_.size() + more;
  // With 1000 rows filling a capacity of 1000, a batch of 10 reserves 1500, while a batch of 5000
  // reserves 6000.
  if (need > rows_.capacity())
    rows_.reserve(std::max(need, rows_.capacity() + rows_.capacity() / 2));
}

void TitleList::AppendLocked(std::string_view title, std::string_view type,
                             std::string_view status) {
  // The cut comes first because the arena copy, the 30-bit length and liveBytes_ must all agree on
  // one size.
  if (title.size() > kMaxTitleBytes) title = title.substr(0, kMaxTitleBytes);
  Rec r{};
  r.text = arena_.Add(title).data();
  r.length = static_cast<uint32_t>(title.size());
  r.selected = 0;
  r.lacksGbk = FitsGbk(title) ? 0 : 1;
  lacksGbkCount_ += r.lacksGbk;
  // The number is the row count right after the row was added.
  r.number = static_cast<uint32_t>(rows_.size() + 1);
  r.type = InternLocked(type);
  r.status = InternLocked(status);
  rows_.push_back(r);
  liveBytes_ += title.size();
}

size_t TitleList::AppendTitle(std::string_view title) {
  std::string_view one[] = {title};
  return AppendTitles(one);
}

size_t TitleList::AppendTitles(std::span<const std::string_view> titles) {
  size_t first;
  {
    MutexLock lock(mutex_);
    first = rows_.size();
    ReserveLocked(titles.size());
    for (std::string_view t : titles) AppendLocked(t, {}, {});
    rowCount_.store(rows_.size());
  }
  if (!titles.empty()) observers_.Notify({TitleListChange::kAppended, first, titles.size()});
  return first;
}

void TitleList::Reserve(size_t more) {
  MutexLock lock(mutex_);
  ReserveLocked(more);
}

size_t TitleList::AppendRows(std::span<const TitleRowInput> rows) {
  size_t first;
  {
    MutexLock lock(mutex_);
    first = rows_.size();
    ReserveLocked(rows.size());
    for (const TitleRowInput& r : rows) AppendLocked(r.title, r.publishType, r.status);
    rowCount_.store(rows_.size());
  }
  if (!rows.empty()) observers_.Notify({TitleListChange::kAppended, first, rows.size()});
  return first;
}

void TitleList::Assign(std::span<const TitleRowInput> rows) {
  size_t count;
  {
    MutexLock lock(mutex_);
    rows_.clear();
    rows_.shrink_to_fit();
    arena_.Clear();
    liveBytes_ = 0;
    pool_.resize(1);
    poolIds_.clear();
    selectedCount_ = 0;
    lacksGbkCount_ = 0;
    firstSelectedHint_ = 0;
    ++structureVersion_;
    rows_.reserve(rows.size());
    for (const TitleRowInput& r : rows) AppendLocked(r.title, r.publishType, r.status);
    count = rows_.size();
    rowCount_.store(count);
  }
  observers_.Notify({TitleListChange::kReset, 0, count});
}

// ---- cells --------------------------------------------------------------------------------

bool TitleList::SetPublishType(size_t index, std::string_view text) {
  {
    MutexLock lock(mutex_);
    if (index >= rows_.size()) return false;
    rows_[index].type = InternLocked(text);
  }
  observers_.Notify({TitleListChange::kCellsChanged, index, 1});
  return true;
}

bool TitleList::SetStatus(size_t index, std::string_view text) {
  {
    MutexLock lock(mutex_);
    if (index >= rows_.size()) return false;
    rows_[index].status = InternLocked(text);
    // Statuses carry failure reasons, so the pool can collect many distinct texts over a long
    // run; drop the unused ones once it outgrows the list.
    if (pool_.size() > 2 * rows_.size() + 1024) CompactPoolLocked();
  }
  observers_.Notify({TitleListChange::kCellsChanged, index, 1});
  return true;
}

void TitleList::ClearStatuses() {
  size_t count;
  {
    MutexLock lock(mutex_);
    for (Rec& r : rows_) r.status = 0;
    CompactPoolLocked();
    count = rows_.size();
  }
  if (count) observers_.Notify({TitleListChange::kCellsChanged, 0, count});
}

// Works in two passes: `remap` first marks the ids in use, then holds their new values. If the
// pool is "", A, B, C and rows use only B and C, B moves from 2 to 1 and C from 3 to 2, and A is
// dropped.
void TitleList::CompactPoolLocked() {
  std::vector<uint32_t> remap(pool_.size(), 0);
  for (const Rec& r : rows_) remap[r.type] = remap[r.status] = 1;
  std::vector<std::string> pool(1);
  poolIds_.clear();
  for (size_t i = 1; i < pool_.size(); ++i) {
    if (!remap[i]) continue;
    remap[i] = static_cast<uint32_t>(pool.size());
    // The map needs its own copy of the text before the next line moves the string away.
    poolIds_.emplace(pool_[i], remap[i]);
    pool.push_back(std::move(pool_[i]));
  }
  // Rows with an empty cell marked slot 0 as used; its entry must go back to 0 so that those cells
  // stay empty.
  remap[0] = 0;
  pool_ = std::move(pool);
  for (Rec& r : rows_) {
    r.type = remap[r.type];
    r.status = remap[r.status];
  }
}

TitleList::GbkStrip TitleList::StripCharsLackingGbk() {
  GbkStrip result;
  {
    MutexLock lock(mutex_);
    if (lacksGbkCount_ == 0) return result;
    for (Rec& r : rows_) {
      if (!r.lacksGbk) continue;
      std::string fixed = WithoutCharsLackingGbk(TitleLocked(r));
      if (IsBlankText(fixed)) {
        ++result.unchanged;
        continue;
      }
      liveBytes_ += fixed.size();
      liveBytes_ -= r.length;
      r.text = arena_.Add(fixed).data();
      r.length = static_cast<uint32_t>(fixed.size());
      r.lacksGbk = 0;
      --lacksGbkCount_;
      ++result.changed;
    }
    if (result.changed == 0) return result;
    ++structureVersion_;
    // The old texts stay in the arena until they outweigh the live ones.
    if (arena_.Bytes() - liveBytes_ > std::max<size_t>(liveBytes_, size_t{1} << 20))
      CompactArenaLocked();
  }
  observers_.Notify({TitleListChange::kReset, 0, rowCount_.load()});
  return result;
}

// ---- removing -----------------------------------------------------------------------------

size_t TitleList::DeleteSelected() {
  size_t removed;
  {
    MutexLock lock(mutex_);
    if (selectedCount_ == 0) return 0;
    size_t before = rows_.size();
    for (const Rec& r : rows_) {
      if (!r.selected) continue;
      liveBytes_ -= r.length;
      lacksGbkCount_ -= r.lacksGbk;
    }
    std::erase_if(rows_, [](const Rec& r) { return r.selected; });
    // 序号 is the row's place: "25, 25" after a deletion would name two rows alike.
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i].number = static_cast<uint32_t>(i + 1);
    removed = before - rows_.size();
    rowCount_.store(rows_.size());
    selectedCount_ = 0;
    firstSelectedHint_ = 0;
    ++structureVersion_;
    // Deleted titles stay in the arena until they outweigh the live ones.
    if (arena_.Bytes() - liveBytes_ > std::max<size_t>(liveBytes_, size_t{1} << 20))
      CompactArenaLocked();
  }
  observers_.Notify({TitleListChange::kReset, 0, removed});
  return removed;
}

// Runs when the dead bytes exceed both the live bytes and 1 MiB: 10 MiB of live titles tolerate 10
// MiB of dead text, 100 KiB tolerate 1 MiB. The copying therefore stays smaller than the space it
// frees.
void TitleList::CompactArenaLocked() {
  TextArena fresh;
  // Each title is read from the old arena while the new one fills, so arena_ may be replaced only
  // after the loop. The stored pointers rely on the move leaving the text in place.
  for (Rec& r : rows_) r.text = fresh.Add(TitleLocked(r)).data();
  arena_ = std::move(fresh);
}

void TitleList::Clear() {
  Assign({});
}

// ---- selection ----------------------------------------------------------------------------

void TitleList::SetSelected(size_t index, bool selected) {
  SetRangeSelected(index, index, selected);
}

void TitleList::SetRangeSelected(size_t first, size_t last, bool selected) {
  bool changed = false;
  {
    MutexLock lock(mutex_);
    if (rows_.empty() || first >= rows_.size() || first > last) return;
    last = std::min(last, rows_.size() - 1);
    for (size_t i = first; i <= last; ++i) {
      Rec& r = rows_[i];
      if (r.selected == static_cast<uint32_t>(selected)) continue;
      r.selected = selected;
      selected ? ++selectedCount_ : --selectedCount_;
      changed = true;
    }
    if (selected) firstSelectedHint_ = std::min(firstSelectedHint_, first);
  }
  if (changed) observers_.Notify({TitleListChange::kSelection, first, last - first + 1});
}

void TitleList::SelectOnly(size_t index) {
  {
    MutexLock lock(mutex_);
    if (index >= rows_.size()) return;
    if (selectedCount_ == 1 && rows_[index].selected) return;
    for (Rec& r : rows_) r.selected = 0;
    rows_[index].selected = 1;
    selectedCount_ = 1;
    firstSelectedHint_ = index;
  }
  observers_.Notify({TitleListChange::kSelection, 0, 0});
}

void TitleList::ClearSelection() {
  {
    MutexLock lock(mutex_);
    if (selectedCount_ == 0) return;
    for (Rec& r : rows_) r.selected = 0;
    selectedCount_ = 0;
    firstSelectedHint_ = 0;
  }
  observers_.Notify({TitleListChange::kSelection, 0, 0});
}

bool TitleList::IsSelected(size_t index) const {
  MutexLock lock(mutex_);
  return index < rows_.size() && rows_[index].selected;
}

// Moves the hint up to the row it finds, so when rows are deselected from the front one by one,
// each search resumes where the last one stopped.
long TitleList::FirstSelectedLocked() const {
  if (selectedCount_ == 0) return -1;
  for (size_t i = firstSelectedHint_; i < rows_.size(); ++i) {
    if (rows_[i].selected) {
      firstSelectedHint_ = i;
      return static_cast<long>(i);
    }
  }
  return -1;
}

long TitleList::FirstSelected() const {
  MutexLock lock(mutex_);
  return FirstSelectedLocked();
}

size_t TitleList::SelectedCount() const {
  MutexLock lock(mutex_);
  return selectedCount_;
}

std::vector<size_t> TitleList::SelectedRows() const {
  MutexLock lock(mutex_);
  std::vector<size_t> out;
  out.reserve(selectedCount_);
  long first = FirstSelectedLocked();
  if (first < 0) return out;
  for (size_t i = static_cast<size_t>(first); i < rows_.size() && out.size() < selectedCount_; ++i)
    if (rows_[i].selected) out.push_back(i);
  return out;
}

std::vector<std::pair<size_t, size_t>> TitleList::SelectedRanges() const {
  MutexLock lock(mutex_);
  return SelectedRangesLocked();
}

std::vector<std::pair<size_t, size_t>> TitleList::SelectedRangesLocked() const {
  std::vector<std::pair<size_t, size_t>> out;
  long first = FirstSelectedLocked();
  if (first < 0) return out;
  size_t seen = 0;
  for (size_t i = static_cast<size_t>(first); i < rows_.size() && seen < selectedCount_; ++i) {
    if (!rows_[i].selected) continue;
    ++seen;
    if (!out.empty() && out.back().second + 1 == i)
      out.back().second = i;
    else
      out.emplace_back(i, i);
  }
  return out;
}

std::string TitleList::CurrentTitle() const {
  MutexLock lock(mutex_);
  long i = FirstSelectedLocked();
  std::string out = i < 0 ? std::string() : std::string(TitleLocked(rows_[static_cast<size_t>(i)]));
  out += ' ';
  return out;
}

std::string TitleList::RandomTitle() const {
  MutexLock lock(mutex_);
  if (rows_.empty()) return {};
  size_t n = std::min<size_t>(rows_.size(), std::numeric_limits<int>::max());
  auto i = static_cast<size_t>(RandomBetween(0, static_cast<int>(n - 1)));
  std::string out(TitleLocked(rows_[i]));
  out += ' ';
  return out;
}

}  // namespace orvanta

// TitleList's part in sending journal titles again: find the rows that hold them, select them
// with their status emptied, append the rest. One pass over the rows under the lock and a hash of
// the titles asked for, so a million rows and a hundred thousand titles stay linear.
#include <algorithm>
#include <unordered_map>

#include "platform/TextUtil.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// Title -> the first row holding it (npos: none yet).
using TitleRows = std::unordered_map<std::string_view, size_t>;

TitleRows Wanted(std::span<const std::string> titles) {
  TitleRows wanted;
  wanted.reserve(titles.size());
  for (const std::string& t : titles) {
    const std::string_view key = TrimTitle(t);
    if (!key.empty()) wanted.emplace(key, std::string_view::npos);
  }
  return wanted;
}

// The titles of `titles` left without a row, in their order, each once.
std::vector<std::string> Unmatched(std::span<const std::string> titles, TitleRows& wanted) {
  std::vector<std::string> out;
  for (const std::string& t : titles) {
    auto it = wanted.find(TrimTitle(t));
    if (it == wanted.end() || it->second != std::string_view::npos) continue;
    out.emplace_back(it->first);
    it->second = 0;  // said once
  }
  return out;
}

}  // namespace

std::string_view TrimTitle(std::string_view title) {
  for (;;) {
    const std::string_view before = title;
    title = TrimBlanks(title);
    while (title.starts_with(kUtf8FullWidthSpace)) title.remove_prefix(kUtf8FullWidthSpace.size());
    while (title.ends_with(kUtf8FullWidthSpace)) title.remove_suffix(kUtf8FullWidthSpace.size());
    if (title.size() == before.size()) return title;
  }
}

std::vector<std::string> TitleList::TitlesNotInList(std::span<const std::string> titles) const {
  TitleRows wanted = Wanted(titles);
  {
    MutexLock lock(mutex_);
    for (size_t i = 0; i < rows_.size(); ++i) {
      auto it = wanted.find(TrimTitle(TitleLocked(rows_[i])));
      if (it != wanted.end() && it->second == std::string_view::npos) it->second = i;
    }
  }
  return Unmatched(titles, wanted);
}

TitleList::Resend TitleList::SelectForResend(std::span<const std::string> titles,
                                             bool appendMissing) {
  TitleRows wanted = Wanted(titles);
  Resend done;
  size_t firstAppended = 0;
  size_t changedFirst = std::string_view::npos;
  size_t changedLast = 0;
  {
    MutexLock lock(mutex_);
    // The keys view the callers' strings; the rows' views only find them.
    for (size_t i = 0; i < rows_.size(); ++i) {
      Rec& r = rows_[i];
      r.selected = 0;
      auto it = wanted.find(TrimTitle(TitleLocked(r)));
      if (it == wanted.end() || it->second != std::string_view::npos) continue;
      it->second = i;
      r.selected = 1;
      r.status = 0;
      changedFirst = std::min(changedFirst, i);
      changedLast = i;
      ++done.inList;
    }
    selectedCount_ = done.inList;
    firstSelectedHint_ = 0;
    firstAppended = rows_.size();
    if (appendMissing) {
      const std::vector<std::string> missing = Unmatched(titles, wanted);
      ReserveLocked(missing.size());
      for (const std::string& t : missing) {
        AppendLocked(t, {}, {});
        rows_.back().selected = 1;
      }
      done.appended = missing.size();
      selectedCount_ += missing.size();
      rowCount_.store(rows_.size());
    }
    resendRanges_ = SelectedRangesLocked();
    resendStructure_ = structureVersion_.load();
  }
  if (done.inList > 0)
    observers_.Notify(
        {TitleListChange::kCellsChanged, changedFirst, changedLast - changedFirst + 1});
  observers_.Notify({TitleListChange::kSelection, 0, 0});
  if (done.appended > 0)
    observers_.Notify({TitleListChange::kAppended, firstAppended, done.appended});
  return done;
}

bool TitleList::IsResendSelection() const {
  MutexLock lock(mutex_);
  return !resendRanges_.empty() && resendStructure_ == structureVersion_.load() &&
         SelectedRangesLocked() == resendRanges_;
}

}  // namespace orvanta

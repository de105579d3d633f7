// The journal's value types: what a reader asks for (a filter, a cursor) and what it gets back
// (rows, day counts, live marks). Apart from JournalStore so that the search over the packed
// texts (journal/JournalSearch.h) and the windows that only hold rows need not see the store.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "publish/JournalEntry.h"
#include "publish/LiveCheck.h"

namespace orvanta {

struct JournalFilter {
  std::optional<std::int64_t> fromUtc;  // inclusive, seconds since 1970-01-01 UTC
  std::optional<std::int64_t> toUtc;    // exclusive
  std::set<JournalOutcome> outcomes;    // empty: every outcome
  std::string text;                     // empty: no text condition

  bool operator==(const JournalFilter&) const = default;
};

// One stored entry. In pages the answer excerpt is left empty (Entry reads it).
struct JournalRow {
  std::int64_t id = 0;
  JournalEntry entry;
  std::optional<LiveState> live;  // set by the live check (核对上线)

  bool operator==(const JournalRow&) const = default;
};

// What the live check found for one entry (MarkLive).
struct JournalLiveMark {
  std::int64_t id = 0;
  LiveState state = LiveState::kNotFound;
  std::string offerId;  // empty: the entry's own stays
  // Set: the mark is for the entry of this id with this time and title. Ids come back after a
  // clear, so a check that read the journal before one must not mark a newer entry.
  std::optional<std::int64_t> timeUtc;
  std::string title;
};

// Where a page ended: the last row's time and id. The next page starts after it.
struct JournalCursor {
  std::int64_t timeUtc = 0;
  std::int64_t id = 0;
};

struct JournalDayCount {
  std::int64_t day = 0;  // local day: days since 1970-01-01 in the local time of the offset
  int successes = 0;     // 成功 + 核对后成功
  int failures = 0;      // 失败
  int uncertain = 0;     // 不确定 (in neither of the above)

  bool operator==(const JournalDayCount&) const = default;
};

// "YYYY-MM-DD HH:MM:SS" of a UTC time shifted by the offset.
[[nodiscard]] std::string FormatJournalTime(std::int64_t timeUtc, int utcOffsetSeconds);

}  // namespace orvanta

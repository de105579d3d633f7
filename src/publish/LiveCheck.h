// Live check ("核对上线"): which offers that the journal reports published can be seen on the
// seller's offer list. An answer with the success text is the marketplace's word at the moment of
// posting; an offer can still be taken down in review or never show, and the seller wants to know
// which.
//
// Matching, entry by entry (only entries whose outcome IsSuccess take part):
// - An entry with an offer ID is 已上线 exactly when the list shows that ID. The ID is the
//   marketplace's own name for the offer: another offer with the same title is not this one, so
//   an entry whose ID is missing is 未找到 even when its title is listed.
// - An entry without an offer ID is matched by title: the list's title with its entities decoded
//   and both titles with runs of blanks read as one and trimmed. Only an offer the list dates on
//   or after the entry's local day can be the entry's (an older offer of the same title was
//   another publication); an offer whose date cannot be read (ListedDay) cannot show that and is not matched by title. Titles may
//   repeat, on the list and in the journal, so each listed offer stands for at most one entry:
//   an offer whose ID an entry claimed is not available to titles, and of the entries sharing a
//   title the newest ones take the newest listed offers of that title (by date, then the list's
//   order), the rest are 未找到.
// - Offers the list repeats (one ID on several pages) count once; rows without an ID are ignored.
// Offers not collected are not seen: the caller collects every page that can hold the period.
//
// Hash lookups; sorts of the entries matched by title and of their offers. Pure; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "publish/JournalEntry.h"
#include "tools/OfferListParser.h"  // ParsedOffer, ListedDay

namespace orvanta {

enum class LiveState { kOnline, kNotFound };

inline constexpr char kLiveOnline[] = "已上线";
inline constexpr char kLiveNotFound[] = "未找到";

[[nodiscard]] const char* LiveStateText(LiveState state);

struct LiveMark {
  size_t entry = 0;  // index into the entries checked
  LiveState state = LiveState::kNotFound;
  std::string offerId;  // kOnline: the listed offer's ID
};

struct LiveCheckResult {
  std::vector<LiveMark> marks;  // one per success entry, in the entries' order
  int online = 0;
  int notFound = 0;
};

// `entries`: the journal's entries of the chosen period (others than successes are skipped);
// `offers`: the seller's offer list as parsed, newest first; `utcOffsetSeconds`: the local time
// the list's dates are written in.
[[nodiscard]] LiveCheckResult CheckLive(const std::vector<JournalEntry>& entries,
                                        const std::vector<ParsedOffer>& offers,
                                        int utcOffsetSeconds = 0);

// "已上线 N / 未找到 M".
[[nodiscard]] std::string LiveCheckSummary(const LiveCheckResult& result);

}  // namespace orvanta

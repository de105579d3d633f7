#include "publish/LiveCheck.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "platform/TextUtil.h"

namespace orvanta {
namespace {

// A page shows runs of blanks as one, and the marketplace may keep a title's entities as typed:
// both sides are read the way the seller sees them.
std::string ComparableTitle(std::string_view title) {
  const std::string decoded = DecodeHtmlText(title);
  std::string out;
  out.reserve(decoded.size());
  bool blank = false;
  for (char c : decoded) {
    if (IsBlank(c)) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::int64_t LocalDay(std::int64_t timeUtc, int utcOffsetSeconds) {
  const std::int64_t local = timeUtc + utcOffsetSeconds;
  return local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
}

}  // namespace

const char* LiveStateText(LiveState state) {
  return state == LiveState::kOnline ? kLiveOnline : kLiveNotFound;
}

LiveCheckResult CheckLive(const std::vector<JournalEntry>& entries,
                          const std::vector<ParsedOffer>& offers, int utcOffsetSeconds) {
  // The first row of each ID, in list order (newest first).
  std::unordered_map<std::string, size_t> offerOfId;
  std::vector<size_t> listed;
  for (size_t i = 0; i < offers.size(); ++i) {
    const std::string id(TrimBlanks(offers[i].id));
    if (!id.empty() && offerOfId.emplace(id, i).second) listed.push_back(i);
  }
  std::vector<bool> claimed(offers.size(), false);

  LiveCheckResult result;
  std::vector<size_t> byTitle;  // marks still to match by title
  for (size_t e = 0; e < entries.size(); ++e) {
    if (!IsSuccess(entries[e].outcome)) continue;
    LiveMark mark;
    mark.entry = e;
    const std::string id(TrimBlanks(entries[e].offerId));
    if (id.empty()) {
      byTitle.push_back(result.marks.size());
    } else if (auto found = offerOfId.find(id); found != offerOfId.end()) {
      mark.state = LiveState::kOnline;
      mark.offerId = found->first;
      claimed[found->second] = true;
    }
    result.marks.push_back(std::move(mark));
  }

  // Per title, the unclaimed dated offers, newest day first (the list's order within a day).
  struct Dated {
    std::int64_t day;
    size_t offer;
  };
  std::unordered_map<std::string, std::vector<Dated>> offersOfTitle;
  for (size_t i : listed) {
    if (claimed[i]) continue;
    if (const std::optional<std::int64_t> day = ListedDay(offers[i].date)) {
      offersOfTitle[ComparableTitle(offers[i].title)].push_back({*day, i});
    }
  }
  for (auto& [title, dated] : offersOfTitle) {
    std::stable_sort(dated.begin(), dated.end(),
                     [](const Dated& a, const Dated& b) { return a.day > b.day; });
  }
  // Newest entries first, so they take the newest offers; a later entry of the same second is
  // the newer one.
  std::stable_sort(byTitle.begin(), byTitle.end(), [&](size_t a, size_t b) {
    const JournalEntry& x = entries[result.marks[a].entry];
    const JournalEntry& y = entries[result.marks[b].entry];
    if (x.timeUtc != y.timeUtc) return x.timeUtc > y.timeUtc;
    return result.marks[a].entry > result.marks[b].entry;
  });
  // Entries come newest first, so each one's eligible offers (a day on or after its own) are a
  // prefix of the newest-first candidates that only grows: the offers given out so far are the
  // start of it, and the next one either fits this entry or none is left for it.
  std::unordered_map<std::string, size_t> taken;  // per title, offers already given out
  for (size_t m : byTitle) {
    LiveMark& mark = result.marks[m];
    const std::string title = ComparableTitle(entries[mark.entry].title);
    if (title.empty()) continue;
    const auto candidates = offersOfTitle.find(title);
    if (candidates == offersOfTitle.end()) continue;
    size_t& next = taken[title];
    if (next >= candidates->second.size()) continue;
    const Dated& offer = candidates->second[next];
    if (offer.day < LocalDay(entries[mark.entry].timeUtc, utcOffsetSeconds)) continue;
    ++next;
    mark.state = LiveState::kOnline;
    mark.offerId = TrimBlanks(offers[offer.offer].id);
  }

  for (const LiveMark& mark : result.marks) {
    ++(mark.state == LiveState::kOnline ? result.online : result.notFound);
  }
  return result;
}

std::string LiveCheckSummary(const LiveCheckResult& result) {
  return std::string(kLiveOnline) + " " + std::to_string(result.online) + " / " + kLiveNotFound +
         " " + std::to_string(result.notFound);
}

}  // namespace orvanta

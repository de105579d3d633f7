/*
 * Merges cookie texts, cuts values out of addresses and response headers, and keeps one session
 * text behind a mutex. Changes to the session other than clearing go through MergeCookies, so a
 * replaced text and one updated from a response follow the same item rules. Read hands out the
 * text and its generation together, and MergeFromResponse accepts cookies only while that
 * generation is still current.
 */
#include "platform/Cookies.h"

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Removes ASCII spaces and full-width spaces. Cookie texts normally arrive as UTF-8 (browser,
// headers), where the full-width space is U+3000; a text that is not UTF-8 is walked as GBK so
// that only a whole A1 A1 character is taken, never half of two neighbours.
std::string RemoveBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (IsValidUtf8(text)) {
    for (size_t i = 0; i < text.size();) {
      if (text[i] == ' ') {
        ++i;
      } else if (text.compare(i, 3, "\xE3\x80\x80") == 0) {
        i += 3;
      } else {
        out.push_back(text[i++]);
      }
    }
    return out;
  }
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ') {
      ++i;
    } else if (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) {
      if (!(c == 0xA1 && static_cast<unsigned char>(text[i + 1]) == 0xA1)) {
        // Taking both bytes at once keeps the walk aligned: B0 A1 A1 B0 is read as B0 A1 and A1
        // B0, so the A1 A1 in the middle is not mistaken for a blank.
        out.append(text.substr(i, 2));
      }
      i += 2;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::string_view CookieName(std::string_view item) {
  size_t eq = item.find('=');
  return TrimBlanks(eq == std::string_view::npos ? item : item.substr(0, eq));
}

bool EndsWithDeleted(std::string_view item) {
  constexpr std::string_view kDeleted = "=deleted";
  return item.size() >= kDeleted.size() && item.substr(item.size() - kDeleted.size()) == kDeleted;
}

// Position of `needle` in `text` at or after `from`, ASCII case folded unless `caseSensitive`.
size_t Find(std::string_view text, std::string_view needle, size_t from, bool caseSensitive) {
  if (from > text.size()) return std::string_view::npos;
  if (caseSensitive) return text.find(needle, from);
  if (needle.empty()) return from;
  // The searcher skips ahead by hash, so letters that compare equal must also hash equal; folding
  // in `equal` alone would miss matches.
  auto hash = [](char c) { return std::hash<char>()(FoldAscii(c)); };
  auto equal = [](char a, char b) { return FoldAscii(a) == FoldAscii(b); };
  std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end(), hash, equal);
  auto hit = std::search(text.begin() + from, text.end(), searcher);
  return hit == text.end() ? std::string_view::npos : static_cast<size_t>(hit - text.begin());
}

}  // namespace

std::string MergeCookies(std::string& older, std::string& newer) {
  older = RemoveBlanks(older);
  newer = RemoveBlanks(newer);
  const std::vector<std::string_view> newItems = SplitTextViews(newer, ";");
  const std::vector<std::string_view> oldItems = SplitTextViews(older, ";");
  std::unordered_set<std::string_view> names;
  names.reserve(newItems.size() + oldItems.size());
  // New names are claimed before anything is appended, deletions included: "x=deleted" keeps an
  // old "x=1" out although it is itself dropped.
  for (std::string_view item : newItems) names.insert(CookieName(item));
  // An old item is taken only under a name not seen yet, so exact duplicates can only occur among
  // the new items.
  std::unordered_set<std::string_view> seen;
  seen.reserve(newItems.size());
  std::string result;
  result.reserve(newer.size() + older.size() + oldItems.size());
  auto append = [&result](std::string_view item) {
    // Empty items come from ";;" or from a Set-Cookie line that yielded nothing; sending them
    // back would only put "; ;" into the Cookie header.
    if (item.empty() || EndsWithDeleted(item)) return;
    if (!result.empty()) result += "; ";
    result += item;
  };
  for (std::string_view item : newItems) {
    // Whole items are compared here, not names: new "a=1;a=1;a=2" gives "a=1; a=2".
    if (seen.insert(item).second) append(item);
  }
  for (std::string_view item : oldItems) {
    // A dropped item still claims its name: old "b=deleted;b=2" leaves no b at all.
    if (names.insert(CookieName(item)).second) append(item);
  }
  // The items and both sets are views into `older` and `newer`, so `older` may be overwritten only
  // after the loops.
  older = result;
  return result;
}

std::string MergedCookies(std::string_view older, std::string_view newer) {
  std::string o(older), n(newer);
  return MergeCookies(o, n);
}

std::string TextBetween(std::string_view text, std::string_view startMarker,
                        std::string_view endMarker, long from, bool caseSensitive) {
  const std::string start = ReplaceAll(startMarker, "#引号", "\"");
  const std::string end = ReplaceAll(endMarker, "#引号", "\"");
  if (from < 1) from = 1;
  size_t s = Find(text, start, static_cast<size_t>(from - 1), caseSensitive);
  if (s == std::string_view::npos) return {};
  // With equal markers, such as two quotes, the end search must not find the start marker again.
  s += start.size();
  size_t e = Find(text, end, s, caseSensitive);
  if (e == std::string_view::npos) return {};
  return std::string(text.substr(s, e - s));
}

std::string RootDomain(std::string_view address) {
  std::string a(address);
  std::transform(a.begin(), a.end(), a.begin(), FoldAscii);
  // The added slash gives TextBetween its end marker when the address has no path.
  if (a.empty() || a.back() != '/') a += '/';
  const bool https = a.starts_with("https://");
  if (!https && a.find("http://") == std::string::npos) a = "http://" + a;
  std::string host = TextBetween(a, https ? "https://" : "http://", "/");
  std::vector<std::string_view> labels = SplitTextViews(host, ".");
  if (labels.size() > 1) {
    host = std::string(labels[labels.size() - 2]) + "." + std::string(labels.back());
  }
  // A port sits in the last label, so it is cut after the join: "a.b.example.com:8080" becomes
  // "example.com:8080", then "example.com".
  size_t colon = host.find(':');
  if (colon != std::string::npos) host.erase(colon);
  return host;
}

std::string CollectSetCookies(std::string_view headerLines) {
  constexpr std::string_view kName = "set-cookie:";
  std::string out;
  for (std::string_view line : SplitTextViews(headerLines, "\r\n")) {
    // The slice is exactly as long as the name, so a header that mentions it further on does not
    // match.
    if (line.size() < kName.size() || Find(line.substr(0, kName.size()), kName, 0, false) != 0) {
      continue;
    }
    std::string_view value = line.substr(kName.size());
    size_t semi = value.find(';');
    std::string_view pair =
        TrimBlanks(semi == std::string_view::npos ? value : value.substr(0, semi));
    if (pair.empty()) continue;
    if (!out.empty()) out += "; ";
    out += pair;
  }
  return out;
}

std::string SessionCookie::Text() const {
  MutexLock lock(mutex_);
  return text_;
}

SessionCookie::Snapshot SessionCookie::Read() const {
  MutexLock lock(mutex_);
  return {text_, generation_};
}

bool SessionCookie::Empty() const {
  MutexLock lock(mutex_);
  return text_.empty();
}

void SessionCookie::Set(std::string text) {
  std::string none;
  // Passed as the older text, so the first of two items with one name stays: "a=1;a=2" becomes
  // "a=1". No lock is needed yet, as `text` belongs to this call.
  MergeCookies(text, none);
  MutexLock lock(mutex_);
  text_ = std::move(text);
  ++generation_;
}

void SessionCookie::Clear() {
  MutexLock lock(mutex_);
  text_.clear();
  // Advances even when the text was already empty, so responses to earlier snapshots are refused.
  ++generation_;
}

bool SessionCookie::MergeFromResponse(std::uint64_t generation, std::string_view setCookies) {
  std::string newer(setCookies);
  MutexLock lock(mutex_);
  if (generation != generation_) return false;
  // Runs under the lock that covered the generation check, so no Set or Clear can slip in between.
  // The generation stays as it is: requests holding the same one can each merge in turn.
  MergeCookies(text_, newer);
  return true;
}

}  // namespace orvanta

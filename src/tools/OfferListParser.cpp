#include "tools/OfferListParser.h"

#include <boost/regex.hpp>
#include <chrono>
#include <cstdint>

#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

using It = std::string_view::const_iterator;

const boost::regex& RowPattern() {
  static const boost::regex re(
      R"re(<tr onmouseover="this.className='on';" onmouseout="this.className='';" align="center">[\s\S]*?</tr>)re",
      boost::regex::perl | boost::regex::icase);
  return re;
}

const boost::regex& IdTitlePattern() {
  static const boost::regex re(
      R"re([\s\S]*?name="itemid\[\]" value="([\s\S]*?)"[\s\S]*?target="_blank" class="t">([\s\S]*?)</a>)re",
      boost::regex::perl | boost::regex::icase);
  return re;
}

const boost::regex& DatePattern() {
  static const boost::regex re(
      R"re([\s\S]*?name="itemid\[\]" value="([\s\S]*?)"[\s\S]*?target="_blank" class="t">([\s\S]*?)</a>[\s\S]*?title="[\s\S]*?">([\s\S]*?)</td>)re",
      boost::regex::perl | boost::regex::icase);
  return re;
}

// Offset just past the last "</tr>" (any case), or 0 when there is none. A row can only end
// there, so the row search never looks beyond it: without this bound every unclosed row start
// would scan to the end of the page and a large broken page would take quadratic time.
size_t EndOfLastRowClose(std::string_view page) {
  static constexpr std::string_view kClose = "</tr>";
  if (page.size() < kClose.size()) return 0;
  for (size_t at = page.size() - kClose.size() + 1; at-- > 0;) {
    bool same = true;
    for (size_t k = 0; k < kClose.size() && same; ++k) same = LowerAscii(page[at + k]) == kClose[k];
    if (same) return at + kClose.size();
  }
  return 0;
}

// Position of `needle` (lower-case ASCII) in `text` at or after `from`, ignoring ASCII letter
// case; npos when absent.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from) {
  if (from == std::string_view::npos || needle.size() > text.size()) return std::string_view::npos;
  for (size_t at = from; at + needle.size() <= text.size(); ++at) {
    size_t k = 0;
    while (k < needle.size() && LowerAscii(text[at + k]) == needle[k]) ++k;
    if (k == needle.size()) return at;
  }
  return std::string_view::npos;
}

// Whether the ID-and-title pattern (dated: the date pattern) has a match in the row. Every part
// of the patterns is a lazy "any text" followed by a literal, so a match exists exactly when each
// literal occurs after the previous one; when it does, the engine's first attempt succeeds
// without backtracking. A row that cannot match never reaches the engine, whose backtracking over
// a large hostile row would otherwise take polynomial time.
bool PatternCanMatch(std::string_view row, bool dated) {
  static constexpr std::string_view kIdTitle[] = {"name=\"itemid[]\" value=\"", "\"",
                                                  "target=\"_blank\" class=\"t\">", "</a>"};
  static constexpr std::string_view kDate[] = {"title=\"", "\">", "</td>"};
  size_t at = 0;
  for (std::string_view literal : kIdTitle) {
    at = FindNoCase(row, literal, at);
    if (at == std::string_view::npos) return false;
    at += literal.size();
  }
  if (!dated) return true;
  for (std::string_view literal : kDate) {
    at = FindNoCase(row, literal, at);
    if (at == std::string_view::npos) return false;
    at += literal.size();
  }
  return true;
}

// The first match in the row. The patterns open with a lazy "any text", so a match anywhere is
// also a match from the row's first character: trying only there gives the same first match.
bool FirstMatch(std::string_view row, const boost::regex& re, bool dated,
                boost::match_results<It>& m) {
  if (!PatternCanMatch(row, dated)) return false;
  try {
    return boost::regex_search(row.begin(), row.end(), m, re, boost::match_continuous);
  } catch (const std::exception&) {
    return false;  // too complex for the engine: no match
  }
}

// The href of the last "<a" tag that opens in `text` (the title link, whose attributes run up to
// the end of `text`); empty when that tag has none.
std::string LastLinkHref(std::string_view text) {
  size_t open = std::string_view::npos;
  for (size_t at = text.size(); at-- > 0;) {
    if (text[at] == '<' && at + 2 < text.size() && LowerAscii(text[at + 1]) == 'a' &&
        IsHtmlSpace(text[at + 2])) {
      open = at + 2;
      break;
    }
  }
  if (open == std::string_view::npos) return {};
  const std::string_view tag = text.substr(open);
  // An attribute name "href" stands after a blank (so "data-href" is not it), then "=".
  for (size_t at = FindNoCase(tag, "href", 0); at != std::string_view::npos;
       at = FindNoCase(tag, "href", at + 1)) {
    if (at == 0 || !IsHtmlSpace(tag[at - 1])) continue;
    size_t i = at + 4;
    while (i < tag.size() && IsHtmlSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && IsHtmlSpace(tag[i])) ++i;
    if (i >= tag.size()) return {};
    std::string_view value;
    if (tag[i] == '"' || tag[i] == '\'') {
      const size_t close = tag.find(tag[i], i + 1);
      if (close == std::string_view::npos) return {};
      value = tag.substr(i + 1, close - i - 1);
    } else {
      size_t end = i;
      while (end < tag.size() && !IsHtmlSpace(tag[end]) && tag[end] != '>') ++end;
      value = tag.substr(i, end - i);
    }
    return std::string(TrimBlanks(DecodeHtmlText(value)));
  }
  return {};
}

ParsedOffer ParseRow(std::string_view row) {
  ParsedOffer offer;
  boost::match_results<It> m;
  if (!FirstMatch(row, IdTitlePattern(), false, m)) return offer;
  offer.id = m[1].str();
  offer.title = m[2].str();
  // The title link's attributes lie between the ID's value and the pattern's closing literal.
  static constexpr size_t kTitleLinkEnd = std::string_view("target=\"_blank\" class=\"t\">").size();
  const size_t afterId = static_cast<size_t>(m[1].second - row.begin());
  const size_t linkEnd = static_cast<size_t>(m[2].first - row.begin()) - kTitleLinkEnd;
  offer.page = LastLinkHref(row.substr(afterId, linkEnd - afterId));
  if (FirstMatch(row, DatePattern(), true, m)) offer.date = m[3].str();
  return offer;
}

// Decodes the reference starting at text[at] == '&'; returns its length, 0 when it is not one.
size_t DecodeReference(std::string_view text, size_t at, std::string& out) {
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"&amp;", "&"}, {"&lt;", "<"},   {"&gt;", ">"},         {"&quot;", "\""},
      {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", "\xC2\xA0"}};
  std::string_view rest = text.substr(at);
  for (const auto& [name, value] : kNamed) {
    if (rest.substr(0, name.size()) == name) {
      out += value;
      return name.size();
    }
  }
  if (rest.size() < 4 || rest[1] != '#') return 0;
  bool hex = rest[2] == 'x' || rest[2] == 'X';
  size_t i = hex ? 3 : 2;
  uint32_t cp = 0;
  size_t digits = 0;
  for (; i < rest.size() && digits < 8; ++i, ++digits) {
    char c = rest[i];
    int v = (c >= '0' && c <= '9')          ? c - '0'
            : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                            : -1;
    if (v < 0) break;
    cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(v);
  }
  if (digits == 0 || i >= rest.size() || rest[i] != ';') return 0;
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  AppendUtf8(out, cp);
  return i + 1;
}

}  // namespace

std::vector<ParsedOffer> ParseOfferPage(std::string_view page) {
  std::vector<ParsedOffer> offers;
  const size_t limit = EndOfLastRowClose(page);
  if (limit == 0) return offers;
  It from = page.begin();
  const It end = page.begin() + static_cast<std::ptrdiff_t>(limit);
  boost::match_results<It> m;
  boost::match_flag_type flags = boost::match_default;
  try {
    while (from != end && boost::regex_search(from, end, m, RowPattern(), flags)) {
      offers.push_back(ParseRow(std::string_view(&*m[0].first, m[0].length())));
      from = m[0].second;
      flags = boost::match_prev_avail | boost::match_not_bob;
    }
  } catch (const std::exception&) {
    // Too complex for the engine: the rows found so far stand, the rest counts as no match.
  }
  return offers;
}

std::vector<ParsedOffer> ParseOfferPageGbk(std::string_view pageGbk) {
  return ParseOfferPage(GbkToUtf8(pageGbk));
}

std::string OfferPageAddress(std::string_view page, std::string_view offerHost) {
  if (page.empty() || page[0] == '#') return {};
  for (char c : page) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return {};
  }
  // The scheme in lower case, as the ping and the portal compare it.
  for (std::string_view scheme : {"http://", "https://"}) {
    if (FindNoCase(page, scheme, 0) == 0)
      return std::string(scheme) + std::string(page.substr(scheme.size()));
  }
  if (page.starts_with("//")) return "http:" + std::string(page);
  // A colon before any "/", "?" or "#" names a scheme this program cannot announce.
  const size_t colon = page.find(':');
  if (colon != std::string_view::npos && colon < page.find_first_of("/?#")) return {};
  if (offerHost.empty()) return {};
  if (page[0] == '/') return "http://" + std::string(offerHost) + std::string(page);
  return "http://" + std::string(offerHost) + "/offer/" + std::string(page);
}

std::string DecodeHtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      if (size_t used = DecodeReference(text, i, out)) {
        i += used;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

namespace {

// Digits at `at` (at most `most`), as a number; `at` moves past them. nullopt without a digit.
std::optional<int> NumberAt(std::string_view text, size_t& at, size_t most) {
  int value = 0;
  size_t n = 0;
  while (at < text.size() && n < most && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at++] - '0');
    ++n;
  }
  if (n == 0) return std::nullopt;
  return value;
}

// Past one separator of a date: "-", "/", "." or one of 年 月 (UTF-8).
bool SkipDateSeparator(std::string_view text, size_t& at) {
  if (at < text.size() && (text[at] == '-' || text[at] == '/' || text[at] == '.')) {
    ++at;
    return true;
  }
  for (std::string_view unit : {std::string_view("年"), std::string_view("月")}) {
    if (text.substr(at).starts_with(unit)) {
      at += unit.size();
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::int64_t> ListedDay(std::string_view date) {
  date = TrimBlanks(date);
  size_t at = 0;
  const std::optional<int> year = NumberAt(date, at, 4);
  if (!year || at != 4 || !SkipDateSeparator(date, at)) return std::nullopt;
  const std::optional<int> month = NumberAt(date, at, 2);
  if (!month || !SkipDateSeparator(date, at)) return std::nullopt;
  const std::optional<int> day = NumberAt(date, at, 2);
  if (!day || (at < date.size() && date[at] >= '0' && date[at] <= '9')) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(*year),
                                        std::chrono::month(static_cast<unsigned>(*month)),
                                        std::chrono::day(static_cast<unsigned>(*day))};
  if (!ymd.ok()) return std::nullopt;
  return std::chrono::sys_days(ymd).time_since_epoch().count();
}

}  // namespace orvanta

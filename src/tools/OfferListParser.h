// Parser of the marketplace's offer-management page: the seller's offers as listed there.
//
// A page holds one table row per offer. A row is the text from
//   <tr onmouseover="this.className='on';" onmouseout="this.className='';" align="center">
// up to the first "</tr>" after it. Inside a row the offer's ID is the value of the check box
// named "itemid[]", its title the text of the link with target="_blank" class="t", and its date
// the text of the first cell after the title whose opening tag carries a title attribute, and its
// page the href of that title link (the offer's own page, which a search engine can index).
// Letter case is ignored everywhere. A row that lacks the ID or the title gives empty ID, title,
// date and page; a row that lacks only the date gives an empty date, one whose title link has no
// href an empty page. Texts are kept as the page writes them (entities are not decoded; see
// DecodeHtmlText), except the page, whose entities are decoded since it is used as an address.
//
// Untrusted pages: any size and any markup give a result; a match that the regex engine finds too
// complex counts as no match. Pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

struct ParsedOffer {
  std::string id;     // as found, e.g. "580000045"
  std::string title;  // as found, HTML entities included
  std::string date;   // as found, e.g. "2026-12-13 18:40"
  // The title link's href, entities decoded and blanks trimmed, possibly relative
  // ("/offer/detail.htm?offerId=1"); see OfferPageAddress for the absolute address. Empty when
  // the link has none.
  std::string page{};

  bool operator==(const ParsedOffer&) const = default;
};

// The offer rows of one page in page order, from UTF-8 text. Duplicates are kept: the caller
// decides what a repeated ID means.
[[nodiscard]] std::vector<ParsedOffer> ParseOfferPage(std::string_view pageUtf8);

// The same, from the page's bytes as the marketplace sends them (GBK).
[[nodiscard]] std::vector<ParsedOffer> ParseOfferPageGbk(std::string_view pageGbk);

// The absolute address of an offer's page from its `page` as parsed, for an offer-management
// page fetched from http://`offerHost`/offer/manage.htm: "http://" and "https://" addresses
// stay (the scheme in lower case), "//host/..." gets "http:", "/path" the offer host, a bare relative path the folder
// "/offer/". Empty when there is no page to announce: an empty link, a fragment ("#..."), another
// scheme ("javascript:", "mailto:"), or a link holding control characters or blanks.
[[nodiscard]] std::string OfferPageAddress(std::string_view page, std::string_view offerHost);

// The text a browser would show for a title as found: &amp; &lt; &gt; &quot; &#39; &nbsp; and
// numeric references (&#N; &#xN;) decoded; anything else stays as written. For comparing a
// parsed title with a title the program published.
[[nodiscard]] std::string DecodeHtmlText(std::string_view text);

// The day number (days since 1970-01-01) of a list date: "YYYY-MM-DD", also with "/" or "." or
// 年 月 between the numbers, a time or 日 after it allowed; nullopt when it is not a date.
[[nodiscard]] std::optional<std::int64_t> ListedDay(std::string_view date);

}  // namespace orvanta

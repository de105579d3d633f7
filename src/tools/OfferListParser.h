// Parser of the marketplace's offer-management page: the seller's offers as listed there.
//
// A page holds one table row per offer. A row is the text from
//   <tr onmouseover="this.className='on';" onmouseout="this.className='';" align="center">
// up to the first "</tr>" after it. Inside a row the offer's ID is the value of the check box
// named "itemid[]", its title the text of the link with target="_blank" class="t", and its date
// the text of the first cell after the title whose opening tag carries a title attribute. Letter
// case is ignored everywhere. A row that lacks the ID or the title gives empty ID, title and date;
// a row that lacks only the date gives an empty date. Texts are kept as the page writes them
// (entities are not decoded; see DecodeHtmlText).
//
// Untrusted pages: any size and any markup give a result; a match that the regex engine finds too
// complex counts as no match. Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

struct ParsedOffer {
  std::string id;     // as found, e.g. "580000045"
  std::string title;  // as found, HTML entities included
  std::string date;   // as found, e.g. "2026-12-13 18:40"

  bool operator==(const ParsedOffer&) const = default;
};

// The offer rows of one page in page order, from UTF-8 text. Duplicates are kept: the caller
// decides what a repeated ID means.
[[nodiscard]] std::vector<ParsedOffer> ParseOfferPage(std::string_view pageUtf8);

// The same, from the page's bytes as the marketplace sends them (GBK).
[[nodiscard]] std::vector<ParsedOffer> ParseOfferPageGbk(std::string_view pageGbk);

// The text a browser would show for a title as found: &amp; &lt; &gt; &quot; &#39; &nbsp; and
// numeric references (&#N; &#xN;) decoded; anything else stays as written. For comparing a
// parsed title with a title the program published.
[[nodiscard]] std::string DecodeHtmlText(std::string_view text);

}  // namespace orvanta

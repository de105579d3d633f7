// Whether a page of the seller's offer list that lists no offer is the list's end. A walk over
// the whole list (the live check) stops at the first page that lists nothing; if that page was
// in truth a sign-in page (the session expired mid-walk), a verification (a slider check) or a
// blank answer, every offer past it would look gone. Such a page is therefore read for what it
// is, and the walk is accepted as whole only when the page gives no sign of being something else:
//   - a blank answer (no text and no markup);
//   - a sign-in page or a verification (a slider or captcha), read by the marketplace's answer
//     signs for a page that listed nothing (ReadEmptyListPageKind), where a mere hint counts;
//   - the page before it (the last one that listed offers) links to this page's number, so the
//     list says it goes on.
//
// Pure; thread-safe. Pages are untrusted: any bytes, any size, never a crash.
#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// Why `pageUtf8`, page `page` of the list, which listed no offer, is not the list's end; empty
// when it may be. `previousUtf8`: the last page that listed offers (empty for page 1).
[[nodiscard]] std::string WhyNotTheListsEnd(std::string_view pageUtf8, long long page,
                                            std::string_view previousUtf8);

}  // namespace orvanta

#include "publish/OfferListLookup.h"

#include "platform/HttpClient.h"
#include "platform/TextUtil.h"
#include "tools/OfferListParser.h"

namespace orvanta {

std::optional<OfferListing> OfferListLookup::FindTitle(const std::string& title) const {
  HttpRequestOptions request;
  request.url = address_;
  request.useSession = true;
  request.timeoutSeconds = timeoutSeconds_;
  const HttpResponse page = http_.Request(request);
  if (!page.Ok() || page.status != 200) return std::nullopt;
  const std::vector<ParsedOffer> offers = ParseOfferPageGbk(page.body);
  // No row at all cannot tell an empty list from a login page (an expired session): unreadable.
  if (offers.empty()) return std::nullopt;
  const std::string_view wanted = TrimBlanks(title);
  for (const ParsedOffer& offer : offers) {
    if (TrimBlanks(DecodeHtmlText(offer.title)) == wanted) return OfferListing{true, offer.id};
  }
  return OfferListing{};
}

}  // namespace orvanta

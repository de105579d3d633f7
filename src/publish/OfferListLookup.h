// The OfferLookup of the program: reads the first page of the seller's offer list
// (`OfferManageAddress` page 1, newest offers first) with the session's cookies and looks for an
// offer whose title, as the page shows it, equals the title (blanks around either ignored); of
// several, the first (newest) one's ID is given. A page without any offer row (an expired session
// shows a login hint) counts as unreadable.
//
// Thread-safety: FindTitle may run on several threads at once (one request each).
#pragma once

#include <string>

#include "platform/Endpoints.h"
#include "publish/OfferLookup.h"

namespace orvanta {

class HttpTransport;

class OfferListLookup final : public OfferLookup {
 public:
  // `http` must outlive the lookup.
  OfferListLookup(const HttpTransport& http, std::string manageAddress, int timeoutSeconds = 0)
      : http_(http), address_(std::move(manageAddress)), timeoutSeconds_(timeoutSeconds) {}

  [[nodiscard]] std::optional<OfferListing> FindTitle(const std::string& title) const override;

 private:
  const HttpTransport& http_;
  std::string address_;
  int timeoutSeconds_;
};

}  // namespace orvanta

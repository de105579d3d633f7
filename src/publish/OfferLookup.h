// Whether an offer with a given title is already on the seller's offer list, and its ID. A
// publication whose answer never arrived (time-out, reset, empty answer) may still have created
// the offer; before such a row is posted again the run asks this, so a retry never publishes the
// offer twice, and the journal learns the offer's ID.
//
// Thread-safety: implementations are called from publishing workers, several at once.
#pragma once

#include <optional>
#include <string>

namespace orvanta {

struct OfferListing {
  bool listed = false;
  std::string offerId;  // the listed offer's ID as the list shows it; empty when not listed
};

class OfferLookup {
 public:
  virtual ~OfferLookup() = default;
  // What the list says about the title; nullopt: the list could not be read.
  [[nodiscard]] virtual std::optional<OfferListing> FindTitle(const std::string& title) const = 0;
};

}  // namespace orvanta

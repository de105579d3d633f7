// Whether an offer with a given title is already on the seller's offer list. A publication whose
// answer never arrived (time-out, reset, empty answer) may still have created the offer; before
// such a row is posted again the run asks this, so a retry never publishes the offer twice.
//
// Thread-safety: implementations are called from publishing workers, several at once.
#pragma once

#include <optional>
#include <string>

namespace orvanta {

class OfferLookup {
 public:
  virtual ~OfferLookup() = default;
  // true: listed; false: not listed; nullopt: the list could not be read.
  [[nodiscard]] virtual std::optional<bool> TitleListed(const std::string& title) const = 0;
};

}  // namespace orvanta

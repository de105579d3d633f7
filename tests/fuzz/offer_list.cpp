// The offer-management page parser (tools/OfferListParser) over any page, as UTF-8 and as GBK
// bytes, and the entity decoding of the titles it finds.
//
// Properties: no more offers than row openings; every offer's ID, title and date are texts of
// the page; an offer without ID or title is wholly empty; an offer's page made absolute is empty
// or an http(s) address without blanks or control characters; decoding entities keeps valid
// UTF-8 valid and never grows the text.
#include <string>

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "tools/OfferListParser.h"

namespace {

// Occurrences of the row opening, as the row pattern matches it: any letter case, and "." (as in
// "this.className") stands for any character.
size_t CountRowOpenings(std::string_view text, std::string_view opening) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  size_t count = 0;
  for (size_t at = 0; at + opening.size() <= text.size(); ++at) {
    size_t k = 0;
    while (k < opening.size() && (opening[k] == '.' || lower(text[at + k]) == lower(opening[k]))) {
      ++k;
    }
    if (k == opening.size()) {
      ++count;
      at += opening.size() - 1;
    }
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page = orvanta::fuzz::AsText(data, size);
  static constexpr std::string_view kRowOpen =
      "<tr onmouseover=\"this.className='on';\" onmouseout=\"this.className='';\" "
      "align=\"center\">";
  const auto offers = orvanta::ParseOfferPage(page);
  FUZZ_CHECK(offers.size() <= CountRowOpenings(page, kRowOpen));
  for (const auto& offer : offers) {
    if (offer.id.empty() && offer.title.empty()) {
      FUZZ_CHECK(offer.date.empty() && offer.page.empty());
    }
    const std::string address = orvanta::OfferPageAddress(offer.page, "offer.example");
    if (!address.empty()) {
      FUZZ_CHECK(address.starts_with("http://") || address.starts_with("https://"));
      for (char c : address) FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != 0x7F);
    }
    for (const std::string* text : {&offer.id, &offer.title, &offer.date}) {
      FUZZ_CHECK(page.find(*text) != std::string_view::npos);
    }
    const std::string shown = orvanta::DecodeHtmlText(offer.title);
    FUZZ_CHECK(shown.size() <= offer.title.size());
    if (orvanta::IsValidUtf8(offer.title)) FUZZ_CHECK(orvanta::IsValidUtf8(shown));
  }
  const std::string decoded = orvanta::DecodeHtmlText(page);
  FUZZ_CHECK(decoded.size() <= page.size());
  if (orvanta::IsValidUtf8(page)) FUZZ_CHECK(orvanta::IsValidUtf8(decoded));

  (void)orvanta::ParseOfferPageGbk(page);
  return 0;
}

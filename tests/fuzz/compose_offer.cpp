// Offer composition (publish/OfferComposer) over hostile captured form bodies and any title,
// description and picture texts. Fields: captured body | title | description | pictures...
//
// Properties: FormEncode writes only the characters a urlencoded value may hold and decodes back
// to its text (GBK, "&#N;" for what GBK lacks); composing twice from one captured body gives the
// same bytes; the composed body ends with the pictures in order and a final "&", and keeps no
// picture field of the template that a "&" closed; the error names the last failed check.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "publish/OfferComposer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = orvanta::fuzz::Fields(orvanta::fuzz::AsText(data, size), 3);
  orvanta::OfferParts parts{std::string(f[1]), std::string(f[2]), {}};
  for (size_t i = 3; i < f.size(); ++i) parts.pictures.emplace_back(f[i]);

  for (const std::string* text : {&parts.title, &parts.description}) {
    const std::string encoded = orvanta::FormEncode(*text);
    for (unsigned char c : encoded) {
      FUZZ_CHECK(std::isalnum(c) || c == '-' || c == '.' || c == '*' || c == '+' || c == '%');
    }
    // Without entities or references in it, a text decodes back to itself (GBK can hold every
    // character of it; the others come back as "&#N;").
    const std::string gbk = orvanta::Utf8ToGbk(*text);
    if (text->find('&') == std::string::npos && orvanta::IsValidUtf8(*text) &&
        std::count(gbk.begin(), gbk.end(), '?') == std::count(text->begin(), text->end(), '?')) {
      FUZZ_CHECK(orvanta::GbkToUtf8(orvanta::fuzz::PercentDecode(encoded)) == *text);
    }
  }

  const std::string captured(f[0]);
  const orvanta::ComposedOffer offer = orvanta::ComposeOffer(captured, parts);
  // Every offer starts from the body as captured: the same parts give the same bytes again.
  FUZZ_CHECK(orvanta::ComposeOffer(captured, parts).body == offer.body);
  const std::string& body = offer.body;
  std::string tail;
  for (const std::string& picture : parts.pictures) {
    tail += "&pictureUrl=" + orvanta::FormEncode(picture);
  }
  tail += '&';
  FUZZ_CHECK(body.ends_with(tail));
  const std::string head = body.substr(0, body.size() - tail.size());
  // Every template picture field that a "&" closed is gone.
  const size_t left = head.find("pictureUrl=");
  FUZZ_CHECK(left == std::string::npos || head.find('&', left) == std::string::npos);

  const char* expected = !parts.pictures.empty() ? nullptr : orvanta::kNoPicture;
  if (!expected && orvanta::FormEncode(parts.description).empty()) {
    expected = orvanta::kDescriptionEmpty;
  }
  if (!expected && orvanta::FormEncode(parts.title).empty()) expected = orvanta::kTitleEmpty;
  FUZZ_CHECK(offer.error == (expected ? expected : ""));
  return 0;
}

/*
 * Checks how the form body of an offer is built from a captured one. FormEncode turns text into
 * GBK form encoding; ComposeOffer replaces the captured title and description, removes the
 * captured pictureUrl fields and appends one for each picture of the offer. Missing parts are
 * reported in the error member while the body is composed anyway.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "publish/OfferComposer.h"

namespace orvanta {
namespace {

TEST(FormEncode, Table) {
  // Entities are replaced before encoding and in either case: "&amp;lt;" becomes "&lt;", then "<",
  // and is sent as %3C. An entity outside the replaced set, such as "&copy;", stays literal, with
  // its "&" and ";" encoded.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"a b", "a+b"},
      {"*", "*"},
      {"_", "%5F"},
      {"-.~", "-.%7E"},
      {"A1z9", "A1z9"},
      {"%20", "%2520"},
      {"中文", "%D6%D0%CE%C4"},  // two bytes per character in GBK
      {"a&amp;b", "a%26b"},
      {"&NBSP;x&Lt;&gt;&quot;&ensp;&emsp;", "+x%3C%3E%22++"},
      {"&amp;lt;", "%3C"},  // replacements apply one after another
      {"&copy;", "%26copy%3B"},
      {"😀", "%26%23128512%3B"},  // GBK lacks it: sent as the browser would, "&#128512;"
      {"\r\n", "%0D%0A"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(FormEncode(in), want) << in;
}

TEST(ComposeOffer, RewritesTheThreeFieldsAndKeepsTheRest) {
  // An "&" goes in front of the appended pictures even when the captured body already ends in one.
  // That gives the "&&" in the expected bodies, which reads as an empty field.
  const std::string captured =
      "a=1&subject=%D5%E2%C0%EF%CA%C7%B1%EA%CC%E2&details=%D5%E2%C0%EF&pictureUrl=old&b=2&";
  ComposedOffer offer = ComposeOffer(captured, {"hello world", "<p>x</p>", {"http://p/1.jpg"}});
  EXPECT_EQ(offer.error, "");
  EXPECT_EQ(offer.body,
            "a=1&subject=hello+world&details=%3Cp%3Ex%3C%2Fp%3E&b=2&"
            "&pictureUrl=http%3A%2F%2Fp%2F1.jpg&");

  // The next offer starts from the captured fields again, not from the previous offer.
  offer = ComposeOffer(captured, {"t2", "d2", {"u1", "u2"}});
  EXPECT_EQ(offer.body, "a=1&subject=t2&details=d2&b=2&&pictureUrl=u1&pictureUrl=u2&");
}

// The field names of a body, in order ("" for an empty field between two "&").
std::vector<std::string> FieldNames(const std::string& body) {
  std::vector<std::string> names;
  size_t from = 0;
  // Text after the last "&" is not reported, so this relies on composed bodies ending in one. A
  // field without "=" is taken whole.
  for (size_t amp = body.find('&'); amp != std::string::npos; amp = body.find('&', from)) {
    const std::string field = body.substr(from, amp - from);
    names.push_back(field.substr(0, field.find('=')));
    from = amp + 1;
  }
  return names;
}

TEST(ComposeOffer, AThousandOffersFromOneCaptureCarryTheFieldsOfTheFirst) {
  const std::string captured =
      "_csrf_token=t&subject=%D5%E2&pictureUrl=a&details=%C4%DA&pictureUrl=&pictureUrl=b&"
      "sourceType=offer-post";
  const ComposedOffer first = ComposeOffer(captured, {"t 0", "d", {"p0", "p1"}});
  EXPECT_EQ(
      first.body,
      "_csrf_token=t&subject=t+0&details=d&sourceType=offer-post&pictureUrl=p0&pictureUrl=p1&");
  const std::vector<std::string> fields = FieldNames(first.body);
  for (int i = 1; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    const ComposedOffer offer = ComposeOffer(captured, {"t " + n, "d" + n, {"p" + n, "q"}});
    ASSERT_EQ(FieldNames(offer.body), fields) << "offer " << i;
    // The number appears in the title, the description and the first picture, so each further
    // digit adds three bytes: offer 10 is 3 longer than the first, offer 100 is 6.
    ASSERT_EQ(offer.body.size(), first.body.size() + 3 * (n.size() - 1));
  }
}

TEST(ComposeOffer, PictureAddressesCannotSplitTheBody) {
  ComposedOffer offer =
      ComposeOffer("subject=x&details=y&", {"t", "d", {"http://p/a.jpg?x=1&y=2+3%"}});
  // Left plain, the "&" would start a field named y and the "+" would be read as a blank.
  EXPECT_EQ(offer.body,
            "subject=t&details=d&&pictureUrl=http%3A%2F%2Fp%2Fa.jpg%3Fx%3D1%26y%3D2%2B3%25&");
}

TEST(ComposeOffer, DroppedPictureFieldsCannotJoinIntoANewOne) {
  // Dropping "pictureUrl=b&" leaves "picture" + "Url=stray&": once joined, a stray picture.
  ComposedOffer offer = ComposeOffer("picturepictureUrl=b&Url=stray&subject=x&", {"t", "d", {"p"}});
  // Removal must also catch a picture field that only forms through an earlier removal; p is the
  // one picture left.
  EXPECT_EQ(offer.body, "subject=t&&pictureUrl=p&");
}

TEST(ComposeOffer, FieldWithoutFollowingSeparatorKeepsItsValue) {
  // A value is replaced only up to a following "&". The subject comes last here, so it stays
  // "last" and the title "t" is not used.
  ComposedOffer offer = ComposeOffer("details=keep&subject=last", {"t", "d", {"p"}});
  EXPECT_EQ(offer.body, "details=d&subject=last&pictureUrl=p&");
}

TEST(ComposeOffer, ErrorPrecedenceAndTheBodyIsStillComposed) {
  // A missing picture outranks a missing description, which outranks a missing title: with all
  // three missing, the error is kNoPicture.
  struct Case {
    OfferParts parts;
    const char* error;
  } cases[] = {
      {{"", "d", {"p"}}, kTitleEmpty},      {{"t", "", {"p"}}, kDescriptionEmpty},
      {{"", "", {"p"}}, kDescriptionEmpty}, {{"", "d", {}}, kNoPicture},
      {{"", "", {}}, kNoPicture},           {{"t", "d", {}}, kNoPicture},
  };
  for (const Case& c : cases) {
    ComposedOffer offer = ComposeOffer("subject=old&details=old&", c.parts);
    EXPECT_EQ(offer.error, c.error) << c.parts.title << "|" << c.parts.description;
    // Empty parts overwrite the captured values too, so a body can look complete while error is
    // set; callers have to check error before sending.
    EXPECT_EQ(offer.body.find("old"), std::string::npos);
  }
}

}  // namespace
}  // namespace orvanta

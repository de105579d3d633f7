#include <gtest/gtest.h>

#include "publish/OfferComposer.h"

namespace orvanta {
namespace {

TEST(FormEncode, Table) {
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
  std::string body =
      "a=1&subject=%D5%E2%C0%EF%CA%C7%B1%EA%CC%E2&details=%D5%E2%C0%EF&pictureUrl=old&b=2&";
  ComposedOffer offer = ComposeOffer(body, {"hello world", "<p>x</p>", {"http://p/1.jpg"}});
  EXPECT_EQ(offer.error, "");
  EXPECT_EQ(offer.body,
            "a=1&subject=hello+world&details=%3Cp%3Ex%3C%2Fp%3E&b=2&"
            "&pictureUrl=http%3A%2F%2Fp%2F1.jpg&");
  EXPECT_EQ(body, offer.body);  // the template is rewritten in place

  // The next offer starts from the rewritten template: one more "&" each time, nothing lost.
  offer = ComposeOffer(body, {"t2", "d2", {"u1", "u2"}});
  EXPECT_EQ(offer.body, "a=1&subject=t2&details=d2&b=2&&&pictureUrl=u1&pictureUrl=u2&");
}

TEST(ComposeOffer, PictureAddressesCannotSplitTheBody) {
  std::string body = "subject=x&details=y&";
  ComposedOffer offer = ComposeOffer(body, {"t", "d", {"http://p/a.jpg?x=1&y=2+3%"}});
  EXPECT_EQ(offer.body,
            "subject=t&details=d&&pictureUrl=http%3A%2F%2Fp%2Fa.jpg%3Fx%3D1%26y%3D2%2B3%25&");
}

TEST(ComposeOffer, DroppedPictureFieldsCannotJoinIntoANewOne) {
  // Dropping "pictureUrl=b&" leaves "picture" + "Url=stray&": once joined, a stray picture.
  std::string body = "picturepictureUrl=b&Url=stray&subject=x&";
  ComposedOffer offer = ComposeOffer(body, {"t", "d", {"p"}});
  EXPECT_EQ(offer.body, "subject=t&&pictureUrl=p&");
}

TEST(ComposeOffer, FieldWithoutFollowingSeparatorKeepsItsValue) {
  std::string body = "details=keep&subject=last";
  ComposedOffer offer = ComposeOffer(body, {"t", "d", {"p"}});
  EXPECT_EQ(offer.body, "details=d&subject=last&pictureUrl=p&");
}

TEST(ComposeOffer, ErrorPrecedenceAndTheTemplateIsStillRewritten) {
  struct Case {
    OfferParts parts;
    const char* error;
  } cases[] = {
      {{"", "d", {"p"}}, kTitleEmpty},      {{"t", "", {"p"}}, kDescriptionEmpty},
      {{"", "", {"p"}}, kDescriptionEmpty}, {{"", "d", {}}, kNoPicture},
      {{"", "", {}}, kNoPicture},           {{"t", "d", {}}, kNoPicture},
  };
  for (const Case& c : cases) {
    std::string body = "subject=old&details=old&";
    ComposedOffer offer = ComposeOffer(body, c.parts);
    EXPECT_EQ(offer.error, c.error) << c.parts.title << "|" << c.parts.description;
    EXPECT_EQ(body.find("old"), std::string::npos);
  }
}

}  // namespace
}  // namespace orvanta

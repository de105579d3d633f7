#include <gtest/gtest.h>

#include "platform/Cookies.h"
#include "platform/Encoding.h"

namespace orvanta {
namespace {

TEST(MergeCookies, FollowsTheCookieTextRules) {
  struct Case {
    std::string older, newer, merged;
  } cases[] = {
      {"a=1; b=2", "b=3;c=deleted", "b=3; a=1"},
      {"a=1; a=2", "", "a=1"},
      {"", "", ""},
      {"a=1", "", "a=1"},
      {"", "x=1", "x=1"},
      {"x=1; y=2", "x=deleted", "y=2"},       // a deleted value displaces the old one
      {"a=hello world", "", "a=helloworld"},  // blanks go, even inside values
      {"a=1;;b=2;", "", "a=1; b=2"},          // no empty items
      {"", "k=1; k=2", "k=1; k=2"},           // two new values of one name both stay
      {"", "k=1; k=1", "k=1"},                // ... unless identical
      {" a = 1 ; b=2", " b =3", "b=3; a=1"},  // names are compared without blanks
      {"flag; a=1", "flag", "flag; a=1"},     // an item without "=" is named by itself
      {"a=1\t2", "", "a=1\t2"},               // only spaces are blanks
      {"a=1\xE3\x80\x80"
       "2",
       "", "a=12"},  // full-width space (UTF-8)
      {"z=deleted", "", ""},
  };
  for (const auto& c : cases) {
    std::string older = c.older, newer = c.newer;
    EXPECT_EQ(MergeCookies(older, newer), c.merged) << c.older << " + " << c.newer;
    EXPECT_EQ(older, c.merged);
    EXPECT_EQ(newer.find(' '), std::string::npos);
    EXPECT_EQ(MergedCookies(c.older, c.newer), c.merged);
  }
}

TEST(MergeCookies, RemovesFullWidthSpacesFromGbkTextWithoutSplittingCharacters) {
  // "啊" is B0 A1 in GBK and "　" is A1 A1: the A1 pair straddling the two must stay intact.
  std::string older = Utf8ToGbk("v=啊　啊"), newer;
  EXPECT_EQ(GbkToUtf8(MergeCookies(older, newer)), "v=啊啊");
}

TEST(MergeCookies, HandlesAHundredThousandCookiesLinearly) {
  std::string older, newer;
  for (int i = 0; i < 100000; ++i) older += "old" + std::to_string(i) + "=v; ";
  for (int i = 0; i < 100000; i += 2) newer += "old" + std::to_string(i) + "=new;";
  std::string merged = MergeCookies(older, newer);
  EXPECT_EQ(std::count(merged.begin(), merged.end(), ';'), 99999);
  EXPECT_TRUE(merged.starts_with("old0=new; old2=new;"));
  EXPECT_NE(merged.find("; old1=v; old3=v"), std::string::npos);
}

TEST(TextBetween, FindsTheTextBetweenMarkers) {
  struct Case {
    std::string text, start, end;
    long from;
    bool caseSensitive;
    std::string expected;
  } cases[] = {
      {"Set-Cookie: a=1; path=/", "Set-Cookie:", ";", 1, false, " a=1"},
      {"set-cookie: a=1; path=/", "Set-Cookie:", ";", 1, false, " a=1"},
      {"set-cookie: a=1; path=/", "Set-Cookie:", ";", 1, true, ""},
      {"Set-Cookie: a=1", "Set-Cookie:", ";", 1, false, ""},  // no end marker
      {"abc", "x", "c", 1, false, ""},                        // no start marker
      {R"(<input value="42">)", "value=#引号", "#引号", 1, false, "42"},
      {"[1][2][3]", "[", "]", 2, false, "2"},  // searched from a 1-based position
      {"[1][2]", "[", "]", 0, false, "1"},     // positions below 1 count as 1
      {"[1]", "[", "]", 99, false, ""},
      {"a--b--c", "--", "--", 1, false, "b"},  // the end is searched after the start marker
      {"ab", "a", "", 1, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.start, c.end, c.from, c.caseSensitive), c.expected)
        << c.text << " | " << c.start << " | " << c.end;
  }
}

TEST(RootDomain, KeepsTheLastTwoLabelsWithoutPort) {
  struct Case {
    const char* address;
    const char* root;
  } cases[] = {
      {"shop.example.com", "example.com"},
      {"a.b.example.com:8080/x", "example.com"},
      {"http://a.b.example.com:8080/x", "example.com"},
      {"HTTPS://Work.1688.COM/offer/", "1688.com"},
      {"localhost", "localhost"},
      {"example.com:81", "example.com"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RootDomain(c.address), c.root) << c.address;
}

TEST(CollectSetCookies, TakesTheNameValuePairOfEachSetCookieLine) {
  struct Case {
    std::string headers, cookies;
  } cases[] = {
      {"Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2; HttpOnly\r\n", "a=1; b=2"},
      {"set-cookie: a=1;\r\nSET-COOKIE:b=2;\r\n", "a=1; b=2"},  // any letter case (HTTP/2)
      {"Set-Cookie: k=v\r\n", "k=v"},                           // no ";": the whole value
      {"Set-Cookie:\r\nSet-Cookie: ;\r\nContent-Type: x\r\n", ""},
      {"X-Note: Set-Cookie: evil=1;\r\n", ""},  // only the header's own name counts
      {"Set-Cookie: x=deleted; path=/\r\n", "x=deleted"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CollectSetCookies(c.headers), c.cookies) << c.headers;
}

TEST(SessionCookie, AResponseFromAnEndedSessionDoesNotBringItBack) {
  SessionCookie session;
  session.Set("b = 2; a=1;");
  EXPECT_EQ(session.Text(), "b=2; a=1");
  SessionCookie::Snapshot before = session.Read();
  EXPECT_TRUE(session.MergeFromResponse(before.generation, "c=3"));
  EXPECT_EQ(session.Text(), "c=3; b=2; a=1");
  session.Clear();
  EXPECT_FALSE(session.MergeFromResponse(before.generation, "d=4"));
  EXPECT_TRUE(session.Empty());
}

}  // namespace
}  // namespace orvanta

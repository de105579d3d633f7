/*
 * Checks which cookies a jar gives for a host at a given time, and which ones it takes out when a
 * login is to be expired. The fixture fills the jar before each test, and GoogleTest builds a new
 * fixture per test, so a replacement or removal in one never reaches the next. Reads pass 1000 as
 * the current time and compare the whole joined text, so order matters as well as content.
 */
#include "market/BrowserCookieJar.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

BrowserCookie Cookie(std::string name, std::string value, std::string domain,
                     std::string path = "/", bool httpOnly = false) {
  BrowserCookie c;
  c.name = std::move(name);
  c.value = std::move(value);
  c.domain = std::move(domain);
  c.path = std::move(path);
  c.httpOnly = httpOnly;
  return c;
}

class BrowserCookieJarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    jar.Add(Cookie("cookie2", "s1", ".1688.com", "/", true));  // HttpOnly, root domain
    jar.Add(Cookie("_nk_", "demo", ".1688.com"));
    jar.Add(Cookie("lid", "demo", "login.1688.com"));      // host-only
    jar.Add(Cookie("deep", "x", ".1688.com", "/member"));  // not sent for "/"
    jar.Add(Cookie("other", "y", ".example.com"));
    BrowserCookie secure = Cookie("sec", "z", ".1688.com");
    secure.secure = true;
    jar.Add(secure);
    BrowserCookie old = Cookie("old", "gone", ".1688.com");
    // 100 lies before the 1000 the reads pass, so this cookie is held in the jar but left out of
    // each read.
    old.expiresUtc = 100;
    jar.Add(old);
  }
  BrowserCookieJar jar;
};

TEST_F(BrowserCookieJarTest, ReadsWhatTheBrowserWouldSendToTheHost) {
  EXPECT_EQ(jar.ReadBrowserCookies("login.1688.com", 1000), "cookie2=s1; _nk_=demo; lid=demo");
  EXPECT_EQ(jar.ReadBrowserCookies("www.1688.com", 1000), "cookie2=s1; _nk_=demo");
  EXPECT_EQ(jar.ReadBrowserCookies("1688.com", 1000), "cookie2=s1; _nk_=demo");
  // The name ends in the same letters as 1688.com but has no dot before them, so a plain suffix
  // comparison would wrongly match here.
  EXPECT_EQ(jar.ReadBrowserCookies("x1688.com", 1000), "");
  EXPECT_EQ(jar.ReadBrowserCookies("WWW.1688.COM:80", 1000), "cookie2=s1; _nk_=demo");
}

TEST_F(BrowserCookieJarTest, ReplacingACookieKeepsOneCopy) {
  jar.Add(Cookie("_nk_", "other", ".1688.com"));
  EXPECT_EQ(jar.ReadBrowserCookies("www.1688.com", 1000), "cookie2=s1; _nk_=other");
  // The value is left empty here although the jar holds "other": the cookie is found without
  // comparing values.
  jar.Remove(Cookie("_nk_", "", ".1688.com"));
  EXPECT_EQ(jar.ReadBrowserCookies("www.1688.com", 1000), "cookie2=s1");
}

TEST_F(BrowserCookieJarTest, ExpiryTakesHostAndRootDomainCookiesOfTheReadNames) {
  // Same name as the host-only lid but another domain, so it is added beside it: seven cookies
  // from SetUp become eight, and taking four leaves four.
  jar.Add(Cookie("lid", "root", ".1688.com"));
  auto taken = jar.TakeForExpiry("login.1688.com", 1000);
  // cookie2, _nk_, lid (host) and lid (root); the /member path cookie and other domains stay.
  EXPECT_EQ(taken.size(), 4u);
  EXPECT_EQ(jar.ReadBrowserCookies("login.1688.com", 1000), "");
  EXPECT_EQ(jar.ReadBrowserCookies("www.example.com", 1000), "other=y");
  EXPECT_EQ(jar.All().size(), 4u);  // deep, other, sec, old
}

}  // namespace
}  // namespace orvanta

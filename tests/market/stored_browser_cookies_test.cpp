/*
 * Checks reading cookies from a browser's SQLite cookie file. A helper builds a small file in that
 * layout, the reader turns its rows into cookies with Unix times, and a jar filled from them must
 * answer as the browser would. Files that are absent or not a database must give an empty list.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "market/StoredBrowserCookies.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;  // seconds since the epoch
// Seconds since the epoch in the engine's unit (microseconds since 1601-01-01).
std::int64_t EngineTime(std::int64_t unixSeconds) {
  // 11644473600 is the number of seconds from 1601-01-01 to 1970-01-01. It is added while the
  // value is still in seconds, then the sum is scaled: kNow becomes 13,444,473,600 seconds, or
  // about 1.34e16 microseconds, well within 64 bits.
  return (unixSeconds + 11644473600LL) * 1000000;
}

// A cookie file in the engine's layout (only the columns that are read, and one more).
std::string MakeCookieFile(const testing::TempDir& dir) {
  std::string path = dir.File("Cookies");
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // Only cookie2 qualifies: it has a plain value and an hour left. The lid row has expiry 0, which
  // marks a session cookie, old ended ten seconds before kNow, and sealed has an empty value with
  // its content only in encrypted_value.
  std::string sql =
      "create table cookies (creation_utc integer, host_key text, name text, value text, "
      "path text, expires_utc integer, is_secure integer, is_httponly integer, "
      "encrypted_value blob default '');"
      "insert into cookies values (1, '.1688.com', 'cookie2', 'abc', '/', " +
      std::to_string(EngineTime(kNow + 3600)) +
      ", 0, 1, '');"
      "insert into cookies values (1, 'login.1688.com', 'lid', 'demo', '/', 0, 0, 0, '');"
      "insert into cookies values (1, '.1688.com', 'old', 'x', '/', " +
      std::to_string(EngineTime(kNow - 10)) +
      ", 0, 0, '');"
      "insert into cookies values (1, '.1688.com', 'sealed', '', '/', " +
      std::to_string(EngineTime(kNow + 3600)) + ", 0, 0, x'7631300102');";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return path;
}

TEST(StoredBrowserCookies, PrimesTheMirrorWithLivePersistentCookiesOnly) {
  testing::TempDir dir;
  auto cookies = ReadStoredBrowserCookies(MakeCookieFile(dir), kNow);
  ASSERT_EQ(cookies.size(), 1u);  // session, expired and encrypted rows are skipped
  EXPECT_EQ(cookies[0].name, "cookie2");
  EXPECT_EQ(cookies[0].domain, ".1688.com");
  EXPECT_TRUE(cookies[0].httpOnly);
  // The expiry must come back in Unix seconds, exactly undoing EngineTime.
  EXPECT_EQ(cookies[0].expiresUtc, kNow + 3600);

  BrowserCookieJar jar;
  for (auto& c : cookies) jar.Add(c);
  EXPECT_EQ(jar.ReadBrowserCookies("www.1688.com", kNow), "cookie2=abc");
}

TEST(StoredBrowserCookies, MissingOrForeignFilesGiveNothing) {
  testing::TempDir dir;
  EXPECT_TRUE(ReadStoredBrowserCookies(dir.File("Cookies"), kNow).empty());
  // 2048 bytes of "z" lack the SQLite header, so the file exists but cannot be read as a database.
  // The next case passes a directory instead of a file.
  EXPECT_TRUE(ReadStoredBrowserCookies(dir.Write("junk", std::string(2048, 'z')), kNow).empty());
  EXPECT_TRUE(ReadStoredBrowserCookies(dir.Path(), kNow).empty());
}

}  // namespace
}  // namespace orvanta

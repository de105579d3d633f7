/*
 * Opens the cookie database read-only, walks its rows once and converts those still valid at
 * nowUtc into BrowserCookie values. Failure at any stage ends the read without an error report, so
 * the caller gets whatever was collected up to then, possibly nothing.
 */
#include "market/StoredBrowserCookies.h"

#include <sqlite3.h>

#include <filesystem>

namespace orvanta {
namespace {

// The engine counts expiry in microseconds since 1601-01-01 UTC.
constexpr std::int64_t kEpochDeltaSeconds = 11644473600LL;

// A SQL NULL arrives as a null pointer and becomes an empty string; the byte count keeps text with
// embedded zeros whole.
std::string Column(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<size_t>(sqlite3_column_bytes(s, i)))
           : std::string();
}

}  // namespace

std::vector<BrowserCookie> ReadStoredBrowserCookies(const std::string& cookieFile,
                                                    std::int64_t nowUtc) {
  std::vector<BrowserCookie> out;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(cookieFile, ec)) return out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(cookieFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // A failed open usually still allocates a handle, so it is closed here too; closing null does
    // nothing.
    sqlite3_close(db);
    return out;
  }
  sqlite3_busy_timeout(db, 500);
  sqlite3_stmt* stmt = nullptr;
  const char* sql =
      "select host_key, name, value, path, expires_utc, is_secure, is_httponly, "
      "length(encrypted_value) from cookies";
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const std::int64_t expiresMicros = sqlite3_column_int64(stmt, 4);
      if (expiresMicros <= 0) continue;  // a session cookie: not restored by the engine
      // Example: 13350000000000000 microseconds are 13350000000 s since 1601; less 11644473600
      // that gives 1705526400, a Unix time comparable with nowUtc.
      const std::int64_t expires = expiresMicros / 1000000 - kEpochDeltaSeconds;
      if (expires <= nowUtc) continue;
      BrowserCookie c;
      c.domain = Column(stmt, 0);
      c.name = Column(stmt, 1);
      c.value = Column(stmt, 2);
      if (c.value.empty() && sqlite3_column_int64(stmt, 7) > 0) continue;  // stored encrypted
      c.path = Column(stmt, 3);
      c.secure = sqlite3_column_int(stmt, 5) != 0;
      c.httpOnly = sqlite3_column_int(stmt, 6) != 0;
      c.expiresUtc = expires;
      if (!c.name.empty() && !c.domain.empty()) out.push_back(std::move(c));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

}  // namespace orvanta

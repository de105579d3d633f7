#include "market/StoredBrowserCookies.h"

#include <filesystem>
#include <system_error>

#include "platform/Database.h"

namespace orvanta {
namespace {

// The engine counts expiry in microseconds since 1601-01-01 UTC.
constexpr std::int64_t kEpochDeltaSeconds = 11644473600LL;

// The engine may hold the file while it starts: better no cookies than a start that waits.
constexpr int kBusyTimeoutMs = 500;

}  // namespace

std::vector<BrowserCookie> ReadStoredBrowserCookies(const std::string& cookieFile,
                                                    std::int64_t nowUtc) {
  std::vector<BrowserCookie> out;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(cookieFile, ec)) return out;
  DbResult<Database> db = Database::Open(cookieFile, Database::Access::kReadOnly, kBusyTimeoutMs);
  if (!db.HasValue()) return out;
  // A read that fails part way keeps the cookies read until then, as the engine would have
  // sent them.
  (void)db->ForEach(
      "select host_key, name, value, path, expires_utc, is_secure, is_httponly, "
      "length(encrypted_value) from cookies",
      {}, [&](const DbRow& row) {
        const std::int64_t expiresMicros = row.Int(4);
        if (expiresMicros <= 0) return;  // a session cookie: not restored by the engine
        const std::int64_t expires = expiresMicros / 1000000 - kEpochDeltaSeconds;
        if (expires <= nowUtc) return;
        BrowserCookie c;
        c.domain = row.Text(0);
        c.name = row.Text(1);
        c.value = row.Text(2);
        if (c.value.empty() && row.Int(7) > 0) return;  // stored encrypted
        c.path = row.Text(3);
        c.secure = row.Int(5) != 0;
        c.httpOnly = row.Int(6) != 0;
        c.expiresUtc = expires;
        if (!c.name.empty() && !c.domain.empty()) out.push_back(std::move(c));
      });
  return out;
}

}  // namespace orvanta

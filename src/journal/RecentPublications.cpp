#include "journal/RecentPublications.h"

#include <sqlite3.h>

#include "journal/JournalTypes.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// The index's own expressions, written the same way: SQLite uses an index on an expression (and
// a partial index) only for a query that repeats them. The trim characters are the blanks, tab,
// LF, CR and the full-width space U+3000; the bound title is trimmed by the same call, so both
// sides agree on what a blank is.
constexpr char kLastSuccessSql[] =
    "SELECT 时间, 信息编号 FROM 发布记录表 INDEXED BY 发布记录表_成功标题"
    " WHERE 结果 IN ('成功', '核对后成功') AND 账号 = ?"
    " AND trim(标题, char(32, 9, 10, 13, 12288)) = trim(?, char(32, 9, 10, 13, 12288))"
    " AND 时间 >= ? ORDER BY 时间 DESC LIMIT 1";

}  // namespace

RecentPublications::RecentPublications(std::string databasePath)
    : path_(std::move(databasePath)) {}

DbResult<EarlierPublication> RecentPublications::LastSuccess(std::string_view account,
                                                             std::string_view title,
                                                             std::int64_t sinceUtc) {
  using Result = DbResult<EarlierPublication>;
  MutexLock lock(mutex_);
  if (!db_) {
    DbResult<Database> db = Database::Open(path_, Database::Access::kReadOnly);
    // The journal lives in the file that comes with the program: no file is a failure.
    if (db.IsMissing()) return Result::Failure({SQLITE_CANTOPEN, "no such file"});
    if (db.IsFailed()) return Result::Failure(db.Error());
    db_ = std::move(db).Value();
  }
  return db_->First(kLastSuccessSql, {account, title, sinceUtc}, [](const DbRow& row) {
    return EarlierPublication{row.Int(0), row.Text(1)};
  });
}

std::string RecentSkipStatus(int days, const EarlierPublication& earlier, int utcOffsetSeconds) {
  std::string status = "已跳过：" + std::to_string(days) + "天内已发布（" +
                       FormatJournalTime(earlier.timeUtc, utcOffsetSeconds).substr(0, 10);
  if (!earlier.offerId.empty()) status += "，" + earlier.offerId;
  return status + "）";
}

DbResult<std::string> RecentSkipFor(RecentPublications& journal, std::string_view account,
                                    std::string_view title, int days, std::int64_t nowUtc,
                                    int utcOffsetSeconds) {
  using Result = DbResult<std::string>;
  if (IsBlankText(title)) return Result(std::string());
  const std::int64_t since = nowUtc - static_cast<std::int64_t>(days) * kSecondsPerDay;
  DbResult<EarlierPublication> last = journal.LastSuccess(account, title, since);
  if (last.IsFailed()) return Result::Failure(last.Error());
  if (last.IsMissing()) return Result(std::string());
  return Result(RecentSkipStatus(days, last.Value(), utcOffsetSeconds));
}

}  // namespace orvanta

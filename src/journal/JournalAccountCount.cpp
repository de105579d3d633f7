// JournalStore::SuccessesOfAccount, apart from the store's other queries: the daily cap is the
// only reader that asks per account.
#include "journal/JournalStore.h"

namespace orvanta {

DbResult<int> JournalStore::SuccessesOfAccount(std::string_view account, std::int64_t fromUtc,
                                               std::int64_t toUtc) {
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbResult<int>::Failure(db.Error());
  int count = 0;
  // A day holds a few thousand entries at most: the outcome index narrows to the day's
  // successes, and only their rows are read for the account.
  DbStatus read = (*db)->ForEach(
      "SELECT count(*) FROM 发布记录表 WHERE 结果 IN (?, ?) AND 时间 >= ? AND 时间 < ?"
      " AND 账号 = ?",
      {std::string_view(JournalOutcomeText(JournalOutcome::kSucceeded)),
       std::string_view(JournalOutcomeText(JournalOutcome::kConfirmedOnList)), fromUtc, toUtc,
       account},
      [&count](const DbRow& row) { count = static_cast<int>(row.Int(0)); });
  if (!read) return DbResult<int>::Failure(read.Error());
  return count;
}

}  // namespace orvanta

/*
 * Both helpers open a connection of their own for the call and fold a failed open and a failed
 * statement into one result, false or -1.
 */
#include "support/RawSql.h"

#include "platform/Database.h"

namespace orvanta::testing {

bool ExecuteSql(const std::string& dbPath, const std::string& sql) {
  DbResult<Database> db = Database::Open(dbPath, Database::Access::kReadWrite);
  return db.HasValue() && db->Execute(sql).IsOk();
}

std::int64_t QueryNumber(const std::string& dbPath, const std::string& sql) {
  DbResult<Database> db = Database::Open(dbPath, Database::Access::kReadOnly);
  if (!db.HasValue()) return -1;
  return db->First(sql, {}, [](const DbRow& row) { return row.Int(0); }).ValueOr(-1);
}

}  // namespace orvanta::testing

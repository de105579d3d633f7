#include "journal/JournalFile.h"

#include <sqlite3.h>

#include "config/ConfigSchema.h"

namespace orvanta {

DbResult<Database> OpenJournalFile(const std::string& path) {
  DbResult<Database> db = Database::Open(path, Database::Access::kReadWrite);
  if (db.IsMissing()) return DbResult<Database>::Failure({SQLITE_CANTOPEN, "no such file"});
  if (db.IsFailed()) return db;
  DbResult<int> version = db->UserVersion();
  if (version.IsFailed()) return DbResult<Database>::Failure(version.Error());
  if (*version > ConfigSchemaVersion()) {
    db = Database::Open(path, Database::Access::kReadOnly);
    if (db.IsMissing()) return DbResult<Database>::Failure({SQLITE_CANTOPEN, "no such file"});
  }
  return db;
}

}  // namespace orvanta

#include "platform/Migrations.h"

namespace orvanta {

MigrationReport Migrate(Database& db, std::span<const Migration> migrations) {
  MigrationReport report;
  report.toVersion = static_cast<int>(migrations.size());
  auto failed = [&report](DbError error, std::string_view step = {}) {
    report.outcome = MigrationReport::Outcome::kFailed;
    report.error = std::move(error);
    report.failedStep = step;
    return report;
  };

  // Decided before any lock: the common case (a current file) writes nothing at all.
  DbResult<int> found = db.UserVersion();
  if (found.IsFailed()) return failed(found.Error());
  report.fromVersion = *found;
  if (report.fromVersion > report.toVersion) {
    report.outcome = MigrationReport::Outcome::kNewer;
    return report;
  }
  if (report.fromVersion == report.toVersion) {
    report.outcome = MigrationReport::Outcome::kCurrent;
    return report;
  }

  DbResult<Transaction> begun = db.Begin();
  if (!begun.HasValue()) return failed(begun.Error());
  Transaction transaction = std::move(begun).Value();
  // Another copy of the program may have brought the file forward while we were not holding
  // the write lock; read the version again under it.
  DbResult<int> locked = db.UserVersion();
  if (locked.IsFailed()) return failed(locked.Error());
  report.fromVersion = *locked;
  if (report.fromVersion >= report.toVersion) {
    report.outcome = report.fromVersion == report.toVersion ? MigrationReport::Outcome::kCurrent
                                                            : MigrationReport::Outcome::kNewer;
    return report;
  }
  for (size_t i = static_cast<size_t>(report.fromVersion); i < migrations.size(); ++i) {
    const Migration& step = migrations[i];
    DbStatus done = step.apply ? step.apply(db) : db.ExecuteScript(step.script);
    if (!done) return failed(done.Error(), step.what);
  }
  if (DbStatus stamped = db.SetUserVersion(report.toVersion); !stamped) {
    return failed(stamped.Error(), "user_version");
  }
  if (DbStatus committed = transaction.Commit(); !committed) return failed(committed.Error());
  report.outcome = MigrationReport::Outcome::kMigrated;
  return report;
}

}  // namespace orvanta

// Build step: brings the dat.db made from data/dat.sql (the schema before versions, user_version
// 0) to the newest version with the program's own migrations, so the shipped file and a seller's
// file brought forward at start share one source (src/config/ConfigSchema.h).
//
// Usage: orvanta-migrate-dat-db FILE. Exit code 0 when FILE is at the newest version.
#include <cstdio>

#include "config/ConfigSchema.h"
#include "platform/Database.h"
#include "platform/Migrations.h"

int main(int argc, char** argv) {
  using orvanta::MigrationReport;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  auto db = orvanta::Database::Open(argv[1], orvanta::Database::Access::kReadWrite);
  if (!db.HasValue()) {
    std::fprintf(stderr, "%s: cannot open: %s\n", argv[1],
                 db.IsMissing() ? "no such file" : db.Error().message.c_str());
    return 1;
  }
  const MigrationReport report = orvanta::Migrate(*db, orvanta::ConfigMigrations());
  switch (report.outcome) {
    case MigrationReport::Outcome::kCurrent:
    case MigrationReport::Outcome::kMigrated:
      return 0;
    case MigrationReport::Outcome::kNewer:
      std::fprintf(stderr, "%s: version %d is newer than %d\n", argv[1], report.fromVersion,
                   report.toVersion);
      return 1;
    case MigrationReport::Outcome::kFailed:
      break;
  }
  std::fprintf(stderr, "%s: step \"%.*s\" failed: %s\n", argv[1],
               static_cast<int>(report.failedStep.size()), report.failedStep.data(),
               report.error.message.c_str());
  return 1;
}

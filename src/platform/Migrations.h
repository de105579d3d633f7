// Migrations: bringing a database file's schema forward, one numbered step at a time.
//
// A file carries its schema version in PRAGMA user_version (0: the schema before versions were
// stamped). A list of migrations is ordered: entry i brings a file from version i to i + 1, so
// the newest version a program knows is the length of its list. Migrate runs every step the file
// lacks, and the new stamp, inside one write transaction: either the file reaches the newest
// version or it stays exactly as it was. A file stamped newer than the list is left untouched:
// its writer knew steps this program does not, so the caller opens it read-only.
//
// Steps are additive (new tables, new rows); nothing is dropped or renamed, so a file stays
// readable by the program that wrote it and by every newer one.
//
// Thread-safety: plain functions on the caller's Database (see Database.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/Database.h"

namespace orvanta {

struct Migration {
  std::string_view what;  // names the step in a failure: "配置附加值表"
  // Either a script of statements without values (ExecuteScript), or, for a step that needs
  // values bound (new rows with texts), a function. Exactly one of the two.
  std::string_view script;
  DbStatus (*apply)(Database& db) = nullptr;
};

struct MigrationReport {
  enum class Outcome {
    kCurrent,   // the file was at the newest version already; nothing was written
    kMigrated,  // brought forward from `fromVersion` to `toVersion`
    kNewer,     // stamped newer than the list knows; nothing was written
    kFailed,    // a step (or the stamp) failed; the file is as it was
  };
  Outcome outcome = Outcome::kFailed;
  int fromVersion = 0;          // the file's version as found
  int toVersion = 0;            // the newest version the list knows
  std::string_view failedStep;  // the step's `what` when a step failed
  DbError error;                // when kFailed
};

// Brings `db` (opened read-write) to version `migrations.size()`.
[[nodiscard]] MigrationReport Migrate(Database& db, std::span<const Migration> migrations);

}  // namespace orvanta

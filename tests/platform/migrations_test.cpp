// platform/Migrations: a file is brought forward by exactly the steps it lacks, all or nothing,
// and a file newer than the list is never touched.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <array>
#include <filesystem>

#include "platform/Migrations.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using Outcome = MigrationReport::Outcome;
using testing::ReadFileBytes;
using testing::TempDir;

std::string EmptyDatabase(const TempDir& dir, int version) {
  const std::string path = dir.File("m.db");
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string sql =
      "CREATE TABLE base (x); PRAGMA user_version = " + std::to_string(version) + ";";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  return path;
}

// Every table's name, in order: what the steps created.
std::string Tables(const std::string& path) {
  return Database::Open(path, Database::Access::kReadOnly)
      .Value()
      .First(
          "select group_concat(name, ',') from (select name from sqlite_master "
          "where type = 'table' order by name)",
          {}, [](const DbRow& row) { return row.Text(0); })
      .Value();
}

DbStatus AddRows(Database& db) {
  return db.Execute("insert into two values (?)", {"值'带引号"});
}

constexpr std::array kSteps = {
    Migration{"一", "CREATE TABLE one (x);"},
    Migration{"二", "CREATE TABLE two (x); CREATE INDEX two_x ON two (x);"},
    Migration{"行", {}, AddRows},
};

TEST(Migrations, RunsTheStepsAFileLacksThenNothing) {
  struct Case {
    int from;
    const char* tables;
  } cases[] = {
      {0, "base,one,two"}, {1, "base,two"},  // step one is taken as done: only two and the rows run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    TempDir dir;
    const std::string path = EmptyDatabase(dir, c.from);
    Database db = Database::Open(path, Database::Access::kReadWrite).Value();
    MigrationReport report = Migrate(db, kSteps);
    EXPECT_EQ(report.outcome, Outcome::kMigrated);
    EXPECT_EQ(report.fromVersion, c.from);
    EXPECT_EQ(report.toVersion, 3);
    EXPECT_EQ(db.UserVersion().Value(), 3);
    EXPECT_EQ(Tables(path), c.tables);
    EXPECT_EQ(db.First("select x from two", {}, [](const DbRow& r) { return r.Text(0); }).Value(),
              "值'带引号");

    // Current now: a second start writes nothing at all.
    const std::string bytes = ReadFileBytes(path);
    const auto written = std::filesystem::last_write_time(path);
    EXPECT_EQ(Migrate(db, kSteps).outcome, Outcome::kCurrent);
    EXPECT_EQ(ReadFileBytes(path), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(path), written);
  }
}

TEST(Migrations, AFailingStepLeavesTheFileExactlyAsItWas) {
  TempDir dir;
  const std::string path = EmptyDatabase(dir, 0);
  const std::string before = ReadFileBytes(path);
  // The second step fails after the first has created its table inside the transaction.
  const std::array steps = {
      Migration{"一", "CREATE TABLE one (x);"},
      Migration{"坏的一步", "CREATE TABLE two (x); INSERT INTO nowhere VALUES (1);"},
      Migration{"三", "CREATE TABLE three (x);"},
  };
  Database db = Database::Open(path, Database::Access::kReadWrite).Value();
  MigrationReport report = Migrate(db, steps);
  EXPECT_EQ(report.outcome, Outcome::kFailed);
  EXPECT_EQ(report.failedStep, "坏的一步");
  EXPECT_NE(report.error.message.find("nowhere"), std::string::npos);
  EXPECT_EQ(db.UserVersion().Value(), 0);
  EXPECT_EQ(ReadFileBytes(path), before);
  // The connection is usable again: nothing was left half open.
  EXPECT_EQ(Migrate(db, std::span(steps).first(1)).outcome, Outcome::kMigrated);
}

TEST(Migrations, AFileNewerThanTheListIsNotTouched) {
  TempDir dir;
  const std::string path = EmptyDatabase(dir, 4);
  const std::string before = ReadFileBytes(path);
  const auto written = std::filesystem::last_write_time(path);
  Database db = Database::Open(path, Database::Access::kReadWrite).Value();
  MigrationReport report = Migrate(db, kSteps);
  EXPECT_EQ(report.outcome, Outcome::kNewer);
  EXPECT_EQ(report.fromVersion, 4);
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(std::filesystem::last_write_time(path), written);
  EXPECT_EQ(Tables(path), "base");
}

}  // namespace
}  // namespace orvanta

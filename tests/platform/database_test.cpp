// platform/Database: a failure never reads as "nothing there", values are only ever bound, and a
// transaction leaves the file whole whatever happens inside it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "platform/Database.h"
#include "support/FaultVfs.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// `dir`/small.db with one table of two rows, made outside the layer (it never creates files).
std::string SmallDatabase(const TempDir& dir) {
  const std::string path = dir.File("small.db");
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                         "INSERT INTO t VALUES (1, 'a'), (2, NULL);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  return path;
}

Database OpenWritable(const std::string& path) {
  return Database::Open(path, Database::Access::kReadWrite).Value();
}

DbResult<std::string> NameOf(Database& db, std::int64_t id) {
  return db.First("select name from t where id = ?", {id},
                  [](const DbRow& row) { return row.Text("name"); });
}

std::int64_t Rows(Database& db) {
  return db.First("select count(*) from t", {}, [](const DbRow& row) { return row.Int(0); })
      .Value();
}

TEST(Database, TellsAFailureFromNothingThereFromAValue) {
  TempDir dir;
  const std::string path = SmallDatabase(dir);
  dir.Write("junk.db", std::string(4096, 'x'));

  EXPECT_TRUE(Database::Open(dir.File("none.db"), Database::Access::kReadWrite).IsMissing());
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.db")));
  auto junk = Database::Open(dir.File("junk.db"), Database::Access::kReadOnly);
  ASSERT_TRUE(junk.IsFailed());
  EXPECT_EQ(junk.Error().code, SQLITE_NOTADB);
  EXPECT_EQ(DescribeForSeller(junk.Error()), "配置数据库 dat.db 已损坏，无法读取。");

  Database db = OpenWritable(path);
  EXPECT_EQ(NameOf(db, 1).Value(), "a");
  EXPECT_EQ(NameOf(db, 2).Value(), "");  // NULL is a value: empty text
  EXPECT_TRUE(NameOf(db, 3).IsMissing());
  auto broken =
      db.First("select name from 没有的表", {}, [](const DbRow& row) { return row.Text(0); });
  ASSERT_TRUE(broken.IsFailed());
  EXPECT_NE(broken.Error().message.find("no such table"), std::string::npos);
  EXPECT_THROW((void)broken.Value(), DbResultError);
  EXPECT_EQ(broken.ValueOr("fallback"), "fallback");

  // A list read that fails part-way (its second row overflows) reports the failure, not the
  // rows it got so far.
  int seen = 0;
  DbStatus aborted = db.ForEach("select abs(-9223372036854775807 - id) from t order by id desc", {},
                                [&seen](const DbRow&) { ++seen; });
  EXPECT_EQ(seen, 1);
  ASSERT_FALSE(aborted);
  EXPECT_NE(aborted.Error().message.find("overflow"), std::string::npos);
}

TEST(Database, BindsValuesAndRunsExactlyOneStatement) {
  TempDir dir;
  Database db = OpenWritable(SmallDatabase(dir));
  const std::string hostile = "x'); delete from t; --";
  ASSERT_TRUE(db.Execute("insert into t (name) values (?)", {hostile}));
  EXPECT_EQ(NameOf(db, db.LastInsertId()).Value(), hostile);
  EXPECT_EQ(Rows(db), 3);

  struct Case {
    const char* what;
    const char* sql;
    std::initializer_list<DbValue> values;
  } refused[] = {
      {"a second statement", "delete from t where id = 1; delete from t", {}},
      {"a value missing", "delete from t where id = ?", {}},
      {"a value too many", "delete from t", {std::int64_t{1}}},
  };
  for (const Case& c : refused) {
    DbStatus status = db.Execute(c.sql, c.values);
    EXPECT_FALSE(status) << c.what;
    EXPECT_FALSE(status.Error().message.empty()) << c.what;
  }
  EXPECT_EQ(Rows(db), 3) << "a refused statement ran";

  // A script of the program's own runs in order and stops at its first failure.
  DbStatus script = db.ExecuteScript(
      "create table u (x);\n-- a comment\ninsert into u values (1);\n"
      "insert into nowhere values (2);\ninsert into u values (3);");
  EXPECT_FALSE(script);
  EXPECT_EQ(db.First("select group_concat(x) from u", {}, [](const DbRow& r) { return r.Text(0); })
                .Value(),
            "1");
  EXPECT_FALSE(db.ExecuteScript("delete from u where x = ?"));
}

TEST(Database, ATransactionRollsBackUnlessCommitted) {
  TempDir dir;
  const std::string path = SmallDatabase(dir);
  Database db = OpenWritable(path);
  {
    DbResult<Transaction> t = db.Begin();
    ASSERT_TRUE(t.HasValue());
    ASSERT_TRUE(db.Execute("delete from t"));
    EXPECT_EQ(Rows(db), 0);
  }  // left without a commit, as an early return leaves it
  EXPECT_EQ(Rows(db), 2);
  {
    DbResult<Transaction> t = db.Begin();
    ASSERT_TRUE(db.Execute("delete from t where id = 1"));
    ASSERT_TRUE(t->Commit());
    EXPECT_FALSE(t->Commit());  // over once committed
  }
  Database again = OpenWritable(path);
  EXPECT_EQ(Rows(again), 1);

  // A commit the disk refuses: reported, rolled back, and the connection is free again.
  const std::string before = ReadFileBytes(path);
  {
    testing::FaultVfs vfs;
    Database faulted = OpenWritable(path);
    DbResult<Transaction> t = faulted.Begin();
    ASSERT_TRUE(t.HasValue());
    ASSERT_TRUE(faulted.Execute("insert into t (name) values (?)", {std::string(100000, 'x')}));
    vfs.FailWritesFrom(1);
    DbStatus committed = t->Commit();
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.Error().code & 0xff, SQLITE_FULL);
    EXPECT_EQ(DescribeForSeller(committed.Error()), "磁盘空间不足，无法写入配置数据库 dat.db。");
    vfs.FailWritesFrom(0);
    EXPECT_TRUE(faulted.Begin().HasValue()) << "the failed commit left a transaction open";
  }
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(testing::IntegrityCheck(path), "ok");
}

TEST(Database, ReadOnlyReadsAndNeverWrites) {
  TempDir dir;
  const std::string path = SmallDatabase(dir);
  const std::string before = ReadFileBytes(path);
  const auto written = std::filesystem::last_write_time(path);
  Database db = Database::Open(path, Database::Access::kReadOnly).Value();
  EXPECT_EQ(db.Mode(), Database::Access::kReadOnly);
  EXPECT_EQ(Rows(db), 2);
  DbStatus refused = db.Execute("delete from t");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error().code & 0xff, SQLITE_READONLY);
  EXPECT_FALSE(db.SetUserVersion(7));
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

TEST(Database, KeepsTheSchemaVersionStamp) {
  TempDir dir;
  const std::string path = SmallDatabase(dir);
  {
    Database db = OpenWritable(path);
    EXPECT_EQ(db.UserVersion().Value(), 0);
    ASSERT_TRUE(db.SetUserVersion(3));
  }
  EXPECT_EQ(Database::Open(path, Database::Access::kReadOnly).Value().UserVersion().Value(), 3);
}

// Bytes reads a value's stored bytes as they are: NULs and bytes that are not UTF-8 included;
// NULL and a column past the last read as empty.
TEST(Database, BytesAreTheStoredBytes) {
  TempDir dir;
  Database db = OpenWritable(SmallDatabase(dir));
  const std::string_view raw("标题 a\0\xff\x01", 11);
  ASSERT_TRUE(db.Execute("insert into t values (3, ?)", {raw}));
  ASSERT_TRUE(db.ForEach("select name, null from t where id = 3", {}, [&](const DbRow& row) {
    EXPECT_EQ(row.Bytes(0), raw);
    EXPECT_TRUE(row.Bytes(1).empty());
    EXPECT_TRUE(row.Bytes(2).empty());
  }));
}

}  // namespace
}  // namespace orvanta

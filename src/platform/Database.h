// Database: one connection to an SQLite file, for the subsystems that keep their own queries on
// top of it (ConfigStore for the configurations).
//
// Contract:
//   - A file is opened, never created: a missing file gives "nothing there", a file that is not
//     a database gives a failure. Read-write or read-only; read-only never changes the file.
//   - Another connection's write lock is waited for (busy timeout of 10 s) instead of failing at
//     once, so a save of a long title list in another process does not look like a broken disk.
//   - Statements are prepared with their values bound to "?"; text from outside is never part of
//     a statement. One statement per Prepare; trailing text is refused, not silently dropped.
//     Only a script of schema changes (ExecuteScript, no values) may hold several statements.
//   - Every read answers with a DbResult: a value, "nothing there" (no such row or file), or a
//     failure carrying SQLite's code and message. A failed read never looks like an empty one.
//   - Writes that belong together run in a Transaction (BEGIN IMMEDIATE); it rolls back unless
//     Commit succeeded, so an early return or a failure leaves the file as it was.
//
// Thread-safety: a Database, its Statements and its Transactions are used by one thread at a
// time (the owner serialises, as ConfigStore does with its mutex). Separate Database objects on
// the same file may be used from different threads and processes; SQLite's file locks order them.
// A Statement or Transaction must not outlive the Database that made it (moving the Database
// is fine: they hold the connection, not the object).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/DbResult.h"

struct sqlite3;
struct sqlite3_stmt;

namespace orvanta {

// A value bound to a "?" of a statement. A text is a view: it must stay alive for the call
// (arguments written in the call itself always do).
using DbValue = std::variant<std::int64_t, std::string_view>;

// The current row of a Statement; valid until the statement steps again or goes away. A
// missing column or NULL reads as empty text / 0.
class DbRow {
 public:
  explicit DbRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
  [[nodiscard]] std::string Text(int column) const;
  [[nodiscard]] std::int64_t Int(int column) const;
  // The stored bytes in place, without a copy: valid only while the row is.
  [[nodiscard]] std::string_view Bytes(int column) const;
  [[nodiscard]] std::string Text(std::string_view column) const;
  [[nodiscard]] std::int64_t Int(std::string_view column) const;
  [[nodiscard]] int Column(std::string_view name) const;  // -1 when there is none
  [[nodiscard]] int ColumnCount() const;

 private:
  sqlite3_stmt* stmt_;
};

class Statement {
 public:
  Statement(Statement&& other) noexcept
      : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // The next row; Missing when the statement has run to its end.
  [[nodiscard]] DbResult<DbRow> Next();

 private:
  friend class Database;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

// A write transaction: BEGIN IMMEDIATE (the write lock is taken at once, so a busy file is
// waited for before anything is read), rolled back when destroyed without a successful Commit.
class Transaction {
 public:
  Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  // After a failed commit the transaction is rolled back; either way it is over.
  DbStatus Commit();

 private:
  friend class Database;
  explicit Transaction(sqlite3* db) : db_(db) {}
  sqlite3* db_;  // null once committed or rolled back
};

class Database {
 public:
  enum class Access { kReadWrite, kReadOnly };

  // Long enough to outlast another process's save of a large title list, short enough that a
  // stuck lock does not freeze a save for good.
  static constexpr int kDefaultBusyTimeoutMs = 10000;

  // Missing when there is no file at `path`; a failure when it cannot be opened or is not a
  // database. A write left behind by a killed process is rolled back here (read-write only).
  // `busyTimeoutMs` replaces the usual wait for another connection's lock (a file that belongs
  // to another program is better given up on quickly).
  [[nodiscard]] static DbResult<Database> Open(const std::string& path, Access access,
                                               int busyTimeoutMs = kDefaultBusyTimeoutMs);

  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  [[nodiscard]] Access Mode() const { return access_; }

  // One statement with one value per "?", in order.
  [[nodiscard]] DbResult<Statement> Prepare(std::string_view sql,
                                            std::initializer_list<DbValue> values = {});
  // Runs one statement to its end (rows it yields are skipped).
  DbStatus Execute(std::string_view sql, std::initializer_list<DbValue> values = {});
  // Runs a script of statements without values, in order, stopping at the first failure.
  // Meant for schema changes, whose text is the program's own.
  DbStatus ExecuteScript(std::string_view script);
  // Calls `each(const DbRow&)` for every row.
  template <class Each>
  DbStatus ForEach(std::string_view sql, std::initializer_list<DbValue> values, Each each);
  // `read(const DbRow&)` of the first row; Missing when there is no row.
  template <class Read>
  auto First(std::string_view sql, std::initializer_list<DbValue> values, Read read)
      -> DbResult<decltype(read(std::declval<const DbRow&>()))>;

  [[nodiscard]] DbResult<Transaction> Begin();
  // Runs `work()` (answering a DbStatus) in one write transaction and commits when it returns
  // Ok; anything else rolls the whole of it back.
  template <class Work>
  DbStatus InTransaction(Work&& work) {
    DbResult<Transaction> begun = Begin();
    if (!begun.HasValue()) return DbStatus::FailureOf(begun);
    if (DbStatus done = work(); !done) return done;
    return begun->Commit();
  }
  // Row id of the last row inserted on this connection.
  [[nodiscard]] std::int64_t LastInsertId() const;

  // PRAGMA user_version: the schema version the file's writer stamped (0 when never stamped).
  [[nodiscard]] DbResult<int> UserVersion();
  DbStatus SetUserVersion(int version);

 private:
  Database(sqlite3* db, Access access) : db_(db), access_(access) {}
  DbError LastError() const;
  sqlite3* db_ = nullptr;
  Access access_ = Access::kReadWrite;
};

template <class Each>
DbStatus Database::ForEach(std::string_view sql, std::initializer_list<DbValue> values, Each each) {
  DbResult<Statement> stmt = Prepare(sql, values);
  if (!stmt.HasValue()) return DbStatus::FailureOf(stmt);
  Statement s = std::move(stmt).Value();
  while (true) {
    DbResult<DbRow> row = s.Next();
    if (row.IsMissing()) return DbStatus::Ok();
    if (row.IsFailed()) return DbStatus::FailureOf(row);
    each(*row);
  }
}

template <class Read>
auto Database::First(std::string_view sql, std::initializer_list<DbValue> values, Read read)
    -> DbResult<decltype(read(std::declval<const DbRow&>()))> {
  using Result = DbResult<decltype(read(std::declval<const DbRow&>()))>;
  DbResult<Statement> stmt = Prepare(sql, values);
  if (!stmt.HasValue()) return Result::Failure(stmt.Error());
  Statement s = std::move(stmt).Value();
  DbResult<DbRow> row = s.Next();
  if (row.IsMissing()) return Result::Missing();
  if (row.IsFailed()) return Result::Failure(row.Error());
  return Result(read(*row));
}

}  // namespace orvanta

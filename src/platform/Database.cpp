#include "platform/Database.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "platform/TextUtil.h"

namespace orvanta {

namespace {

DbError ErrorOf(sqlite3* db, int rc) {
  const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return {db ? sqlite3_extended_errcode(db) : rc, text ? text : ""};
}

bool Bind(sqlite3_stmt* stmt, int index, const DbValue& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) {
    return sqlite3_bind_int64(stmt, index, *number) == SQLITE_OK;
  }
  std::string_view text = std::get<std::string_view>(value);
  // A null data pointer would bind NULL; an empty text must stay an empty text.
  const char* data = text.empty() ? "" : text.data();
  return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
         SQLITE_OK;
}

// Runs a statement of the program's own that takes no values; the error when it fails.
DbStatus RunFixed(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
  }
  DbStatus status = rc == SQLITE_DONE ? DbStatus::Ok() : DbStatus::Failure(ErrorOf(db, rc));
  sqlite3_finalize(stmt);
  return status;
}

}  // namespace

std::string DescribeForSeller(const DbError& error) {
  if (error.code == DbError::kRefused) return error.message;
  switch (error.code & 0xff) {
    case SQLITE_CANTOPEN:
      return "无法打开配置数据库 dat.db：文件不存在或没有访问权限。";
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return "配置数据库 dat.db 已损坏，无法读取。";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "配置数据库 dat.db 正被另一个程序使用，请稍后再试。";
    case SQLITE_FULL:
      return "磁盘空间不足，无法写入配置数据库 dat.db。";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "配置数据库 dat.db 是只读的（文件或所在文件夹不可写），无法写入。";
    case SQLITE_IOERR:
      return "读写配置数据库 dat.db 时磁盘出错。";
    case SQLITE_NOMEM:
      return "内存不足，无法读写配置数据库 dat.db。";
    default:
      return "配置数据库 dat.db 读写失败。";
  }
}

// ---- DbRow ----

std::string DbRow::Text(int column) const {
  if (column < 0 || column >= sqlite3_column_count(stmt_)) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  int bytes = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

std::string_view DbRow::Bytes(int column) const {
  if (column < 0 || column >= sqlite3_column_count(stmt_)) return {};
  // As a blob: asking for text would copy the value to end it with a NUL.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  return bytes ? std::string_view(bytes, static_cast<size_t>(size)) : std::string_view();
}

std::int64_t DbRow::Int(int column) const {
  if (column < 0 || column >= sqlite3_column_count(stmt_)) return 0;
  return sqlite3_column_int64(stmt_, column);
}

int DbRow::Column(std::string_view name) const {
  const int count = sqlite3_column_count(stmt_);
  for (int i = 0; i < count; ++i) {
    const char* n = sqlite3_column_name(stmt_, i);
    if (n && name == n) return i;
  }
  return -1;
}

int DbRow::ColumnCount() const {
  return sqlite3_column_count(stmt_);
}

std::string DbRow::Text(std::string_view column) const {
  return Text(Column(column));
}

std::int64_t DbRow::Int(std::string_view column) const {
  return Int(Column(column));
}

// ---- Statement ----

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

DbResult<DbRow> Statement::Next() {
  if (!stmt_) return DbResult<DbRow>::Failure({SQLITE_MISUSE, "statement already moved"});
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return DbRow(stmt_);
  if (rc == SQLITE_DONE) return DbResult<DbRow>::Missing();
  return DbResult<DbRow>::Failure(ErrorOf(db_, rc));
}

// ---- Transaction ----

Transaction::~Transaction() {
  // Destroyed without a commit: whatever ran inside is undone. A rollback can only fail when
  // SQLite has rolled back already (after an I/O error), which is the same end.
  if (db_) (void)RunFixed(db_, "ROLLBACK TRANSACTION");
}

DbStatus Transaction::Commit() {
  if (!db_) return DbStatus::Failure({SQLITE_MISUSE, "transaction already ended"});
  sqlite3* db = std::exchange(db_, nullptr);
  DbStatus status = RunFixed(db, "COMMIT TRANSACTION");
  // A commit that failed (disk full, busy) may leave the transaction open: end it here so the
  // connection is never left holding the write lock.
  if (!status && !sqlite3_get_autocommit(db)) (void)RunFixed(db, "ROLLBACK TRANSACTION");
  return status;
}

// ---- Database ----

DbResult<Database> Database::Open(const std::string& path, Access access, int busyTimeoutMs) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !ec) return DbResult<Database>::Missing();
  sqlite3* raw = nullptr;
  // Without SQLITE_OPEN_CREATE: the file comes with the program and is never made here.
  const int flags = access == Access::kReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Database db(raw, access);
  if (rc != SQLITE_OK) {
    if (!std::filesystem::exists(path, ec) && !ec) return DbResult<Database>::Missing();
    return DbResult<Database>::Failure(ErrorOf(raw, rc));
  }
  sqlite3_busy_timeout(raw, busyTimeoutMs);
  // SQLite opens any file lazily; a file that is not a database only fails on its first read,
  // so read once here. This also rolls back a write that a killed process left behind.
  if (DbStatus read = RunFixed(raw, "SELECT count(*) FROM sqlite_master"); !read) {
    return DbResult<Database>::Failure(read.Error());
  }
  return db;
}

Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), access_(other.access_) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
    access_ = other.access_;
  }
  return *this;
}

Database::~Database() {
  // close_v2: a statement still alive keeps the connection until it is finalised.
  sqlite3_close_v2(db_);
}

DbError Database::LastError() const {
  return ErrorOf(db_, SQLITE_ERROR);
}

DbResult<Statement> Database::Prepare(std::string_view sql, std::initializer_list<DbValue> values) {
  using Result = DbResult<Statement>;
  if (!db_) return Result::Failure({SQLITE_MISUSE, "database not open"});
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
  Statement stmt(db_, raw);
  if (rc != SQLITE_OK) return Result::Failure(ErrorOf(db_, rc));
  if (!raw) return Result::Failure({SQLITE_MISUSE, "no statement"});
  // One statement per call: anything after it would otherwise be dropped without a word.
  std::string_view rest(tail, static_cast<size_t>(sql.data() + sql.size() - tail));
  if (!TrimBlanks(rest).empty()) return Result::Failure({SQLITE_MISUSE, "more than one statement"});
  if (sqlite3_bind_parameter_count(raw) != static_cast<int>(values.size())) {
    return Result::Failure({SQLITE_RANGE, "wrong number of values for the statement"});
  }
  int index = 1;
  for (const DbValue& value : values) {
    if (!Bind(raw, index++, value)) return Result::Failure(LastError());
  }
  return stmt;
}

DbStatus Database::Execute(std::string_view sql, std::initializer_list<DbValue> values) {
  return ForEach(sql, values, [](const DbRow&) {});
}

DbStatus Database::ExecuteScript(std::string_view script) {
  if (!db_) return DbStatus::Failure({SQLITE_MISUSE, "database not open"});
  const char* at = script.data();
  const char* end = script.data() + script.size();
  while (at < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, at, static_cast<int>(end - at), &raw, &tail);
    Statement stmt(db_, raw);
    if (rc != SQLITE_OK) return DbStatus::Failure(ErrorOf(db_, rc));
    at = tail;
    if (!raw) continue;  // blanks or a comment
    if (sqlite3_bind_parameter_count(raw) != 0) {
      return DbStatus::Failure({SQLITE_RANGE, "a script statement takes no values"});
    }
    while (true) {
      DbResult<DbRow> row = stmt.Next();
      if (row.IsMissing()) break;
      if (row.IsFailed()) return DbStatus::FailureOf(row);
    }
  }
  return DbStatus::Ok();
}

DbResult<Transaction> Database::Begin() {
  if (!db_) return DbResult<Transaction>::Failure({SQLITE_MISUSE, "database not open"});
  if (DbStatus begun = RunFixed(db_, "BEGIN IMMEDIATE TRANSACTION"); !begun) {
    return DbResult<Transaction>::Failure(begun.Error());
  }
  return Transaction(db_);
}

std::int64_t Database::LastInsertId() const {
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

DbResult<int> Database::UserVersion() {
  DbResult<int> version = First("PRAGMA user_version", {},
                                [](const DbRow& row) { return static_cast<int>(row.Int(0)); });
  // The pragma always answers with one row; no row would mean an unstamped file.
  return version.IsMissing() ? DbResult<int>(0) : version;
}

DbStatus Database::SetUserVersion(int version) {
  // A pragma takes no bound values; the number is the program's own, never outside text.
  return Execute("PRAGMA user_version = " + std::to_string(version));
}

}  // namespace orvanta

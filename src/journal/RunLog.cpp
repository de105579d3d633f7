/*
 * Stores the events of publishing runs and reads them back, newest first. Append and Newest share
 * one lazily opened connection under the mutex, while ClearRunLog works on a connection its caller
 * passes in.
 */
#include "journal/RunLog.h"

#include <utility>

#include "journal/JournalFile.h"
#include "publish/JournalEntry.h"

namespace orvanta {

RunLogStore::RunLogStore(std::string databasePath) : path_(std::move(databasePath)) {}

// The pointer aims into db_, so use it only while holding the mutex. A failed open leaves db_
// empty and the next call tries again.
DbResult<Database*> RunLogStore::Connection() {
  if (db_) return &*db_;
  DbResult<Database> db = OpenJournalFile(path_);
  if (!db.HasValue()) return DbResult<Database*>::Failure(db.Error());
  db_ = std::move(db).Value();
  return &*db_;
}

DbStatus RunLogStore::Append(std::span<const RunEvent> events) {
  MutexLock lock(mutex_);
  // Past this point at least one row is inserted, which the trim relies on: it counts back from
  // the last inserted id.
  if (events.empty()) return DbStatus::Ok();
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  Database& d = **db;
  if (d.Mode() == Database::Access::kReadOnly) {
    return DbStatus::Failure(
        {DbError::kRefused, "配置数据库来自较新版本的程序，本次以只读方式打开，运行日志不会保存。"});
  }
  DbResult<Transaction> tx = d.Begin();
  if (!tx.HasValue()) return DbStatus::FailureOf(tx);
  for (const RunEvent& e : events) {
    DbStatus inserted = d.Execute(
        "INSERT INTO 运行日志表 (时间, 配置, 账号, 事件, 内容) VALUES (?, ?, ?, ?, ?)",
        {e.timeUtc, AnswerExcerpt(e.configuration), AnswerExcerpt(e.account),
         RunEventKindText(e.kind), AnswerExcerpt(e.text)});
    // Returning here skips the Commit that would keep the rows already inserted.
    if (!inserted) return inserted;
  }
  // Ids only grow (a rowid after the largest), so the oldest are those below the cut: one range
  // of the primary key, nothing when the log is short.
  if (DbStatus trimmed = d.Execute("DELETE FROM 运行日志表 WHERE id <= ?",
                                   {d.LastInsertId() - kKeptEvents});
      !trimmed) {
    return trimmed;
  }
  // Inserts and trim are committed together. After id 10050 the cut is 50, leaving ids 51 to
  // 10050; after id 300 it is -9700 and removes nothing.
  return tx->Commit();
}

DbResult<std::vector<RunLogRow>> RunLogStore::Newest(size_t limit) {
  using Result = DbResult<std::vector<RunLogRow>>;
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return Result::Failure(db.Error());
  std::vector<RunLogRow> rows;
  DbStatus read = (*db)->ForEach(
      "SELECT id, 时间, 配置, 账号, 事件, 内容 FROM 运行日志表 ORDER BY id DESC LIMIT ?",
      {static_cast<std::int64_t>(limit)}, [&rows](const DbRow& row) {
        rows.push_back({row.Int(0), row.Int(1), row.Text(2), row.Text(3), row.Text(4),
                        row.Text(5)});
      });
  // Rows gathered before a read error are dropped, so a partial log is not mistaken for the whole.
  if (!read) return Result::Failure(read.Error());
  return rows;
}

DbStatus ClearRunLog(Database& db) {
  // Without a WHERE SQLite empties a table in one step.
  return db.Execute("DELETE FROM 运行日志表");
}

}  // namespace orvanta

// RunLogStore: the log of the publishing runs, kept beside the publish journal in dat.db (table
// 运行日志表, made by a schema step in config/ConfigSchema.cpp; this class never creates it). One
// row per event of a run (publish/RunEvent.h). A seller who left a run alone reads here what
// happened to it, and when.
//
// Contract:
//   - Append writes a batch in one transaction, in order, and keeps the newest kKeptEvents: a
//     log that nobody clears stays small. Texts are cut to kAnswerExcerptBytes (valid UTF-8).
//     Callers hand over texts that carry no secret (a notice failure says its channel and
//     problem, never the webhook address, a password or a cookie).
//   - Newest reads up to `limit` events, newest first (the order of appending: a clock set back
//     does not reorder them).
//   - Every read tells a failure (no file, no table) from "nothing there", as JournalStore does.
//     A file of a newer program is only read: Append refuses with the seller's text.
//   - ClearRunLog empties the table on a connection the caller holds in a transaction: the
//     journal's 清空 clears the log of its runs with its entries, all or nothing.
//
// Thread-safety: every public operation holds one mutex; the store keeps one connection, opened
// on first use, and holds no lock on the file between operations. Call it off the GUI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Database.h"
#include "platform/ThreadAnnotations.h"
#include "publish/RunEvent.h"

namespace orvanta {

// One stored event. The kind is the stored text: a newer program's kinds read as they are.
struct RunLogRow {
  std::int64_t id = 0;
  std::int64_t timeUtc = 0;
  std::string configuration;
  std::string account;
  std::string kind;
  std::string text;

  bool operator==(const RunLogRow&) const = default;
};

class RunLogStore {
 public:
  static constexpr std::int64_t kKeptEvents = 10000;

  explicit RunLogStore(std::string databasePath);
  RunLogStore(const RunLogStore&) = delete;
  RunLogStore& operator=(const RunLogStore&) = delete;

  DbStatus Append(std::span<const RunEvent> events);
  [[nodiscard]] DbResult<std::vector<RunLogRow>> Newest(size_t limit);

 private:
  DbResult<Database*> Connection() REQUIRES(mutex_);

  const std::string path_;
  Mutex mutex_;
  std::optional<Database> db_ GUARDED_BY(mutex_);  // opened on first use
};

// Empties 运行日志表 on `db` (inside the caller's transaction).
DbStatus ClearRunLog(Database& db);

}  // namespace orvanta

/*
 * Writes publishing results to the journal database and answers counts, pages, single entries and
 * per-day totals from it. Calls run under one mutex and share one connection, opened on first use.
 * Filters with text go through the packed search blocks and a cached list of matching keys; other
 * filters become SQL or an ordered walk over the rows. Writers refuse a read-only file, keep the
 * search blocks in step within the same transaction, and raise generation_, which makes cached
 * matches and anchors from before the write invalid.
 */
#include "journal/JournalStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "journal/JournalFile.h"
#include "journal/JournalQuery.h"
#include "journal/JournalSearch.h"
#include "journal/RunLog.h"

namespace orvanta {
namespace {

using namespace journal_query;

// The day grouping in DailyCounts spells the same 86400 inside its SQL text, so the two must stay
// equal.
constexpr std::int64_t kSecondsPerDay = 86400;

// Append, MarkLive and Clear answer with this text when the connection is read-only.
constexpr char kNewerFileRefusal[] =
    "配置数据库来自较新版本的程序，本次以只读方式打开，发布记录不会保存。";

}  // namespace

// Opens nothing; a file that cannot be opened shows up as the error of the first call that needs
// it.
JournalStore::JournalStore(std::string databasePath) : path_(std::move(databasePath)) {}

// The caller holds mutex_. The pointer refers into db_, so it stays owned by the store. A failed
// open leaves db_ empty, and the next call tries again.
DbResult<Database*> JournalStore::Connection() {
  if (db_) return &*db_;
  DbResult<Database> db = OpenJournalFile(path_);
  if (!db.HasValue()) return DbResult<Database*>::Failure(db.Error());
  // No memory-mapped reads, although they would spare a text filter a quarter of its time: the
  // program folder may sit on a removable disk, and a failing read under a mapped page ends the
  // program with a signal instead of an error the seller can read.
  db_ = std::move(db).Value();
  // The flag speaks for the connection just opened, so its first search or write checks the blocks
  // again.
  searchRepaired_ = false;
  return &*db_;
}

// Stores the batch, its answer excerpts and the matching search blocks in one transaction. An
// empty batch succeeds without opening the file.
DbStatus JournalStore::Append(std::span<const JournalEntry> entries) {
  MutexLock lock(mutex_);
  if (entries.empty()) return DbStatus::Ok();
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  Database& d = **db;
  if (d.Mode() == Database::Access::kReadOnly)
    return DbStatus::Failure(DbError::Refused(kNewerFileRefusal));
  if (DbStatus ready = EnsureSearchBlocks(d); !ready) return ready;
  DbStatus done = d.InTransaction([&] {
    // 0 stands for "no entry inserted yet"; the first insert replaces it.
    std::int64_t firstId = 0;
    std::int64_t lastId = 0;
    for (const JournalEntry& e : entries) {
      DbStatus inserted = d.Execute(
          "INSERT INTO 发布记录表 (时间, 配置, 账号, 序号, 标题, 发布类型, 结果, 原因, HTTP状态,"
          " 用时毫秒, 信息编号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {e.timeUtc, e.configuration, e.account, static_cast<std::int64_t>(e.rowNumber), e.title,
           e.publishType, std::string_view(JournalOutcomeText(e.outcome)), e.reason,
           static_cast<std::int64_t>(e.httpStatus), static_cast<std::int64_t>(e.elapsedMs),
           e.offerId});
      if (!inserted) return inserted;
      // Read before the answer is inserted, because that second insert may replace the
      // connection's last insert id.
      lastId = d.LastInsertId();
      if (firstId == 0) firstId = lastId;
      // An entry without an excerpt gets no answer row; the subselect in Entry then yields NULL
      // for it.
      if (e.answerExcerpt.empty()) continue;
      inserted = d.Execute("INSERT INTO 发布记录回答表 (记录_fk_id, 回答摘要) VALUES (?, ?)",
                           {lastId, e.answerExcerpt});
      if (!inserted) return inserted;
    }
    // Whole blocks are rebuilt, not just the new ids: with 32 ids to a block, new ids 30 to 33
    // touch blocks 0 and 1, so the rows with ids 0 to 63 are packed again.
    return RefreshSearchBlocks(d, firstId, lastId);
  });
  ++generation_;  // even a failed batch may have moved ids; anchors are cheap to learn again
  return done;
}

DbStatus JournalStore::EnsureSearchBlocks(Database& db) {
  if (searchRepaired_ || db.Mode() != Database::Access::kReadWrite) return DbStatus::Ok();
  // A journal written before the search blocks existed gets them at its first search or write,
  // once (a write must not add blocks at the end before the older ones exist: the blocks would
  // then look whole). Reads other than a search never wait for it, so a write-protected file
  // still shows its entries; a failure is tried again next time.
  if (DbStatus repaired = RepairSearchBlocks(db); !repaired) return repaired;
  searchRepaired_ = true;
  return DbStatus::Ok();
}

// Answers the keys matching a text filter, newest first, and keeps the last list so that counting
// and paging under one filter search once. The caller holds mutex_; the pointer is good only until
// a later call replaces matches_.
DbResult<const std::vector<JournalCursor>*> JournalStore::TextMatches(Database& db,
                                                                      const JournalFilter& filter) {
  using Result = DbResult<const std::vector<JournalCursor>*>;
  if (DbStatus ready = EnsureSearchBlocks(db); !ready) return Result::Failure(ready.Error());
  // Another connection's commit (another program on the same file) changes the data version.
  DbResult<std::int64_t> version =
      db.First("PRAGMA data_version", {}, [](const DbRow& row) { return row.Int(0); });
  if (version.IsFailed()) return Result::Failure(version.Error());
  // Both numbers are needed: SQLite leaves data_version unchanged for commits made on this same
  // connection, so generation_ stands for the store's own writes.
  if (matches_ && matches_->filter == filter && matches_->generation == generation_ &&
      matches_->dataVersion == version.ValueOr(0)) {
    return &matches_->keys;
  }
  // Dropped before the search, so a failed search leaves no outdated list behind.
  matches_.reset();
  DbResult<std::vector<JournalCursor>> found = FindJournalText(db, filter);
  if (!found.HasValue()) return Result::Failure(found.Error());
  // The version was read before the search. If another program commits in between, the stored
  // number is already old and the next call searches again.
  matches_ = Matches{filter, generation_, version.ValueOr(0), std::move(found).Value()};
  return &matches_->keys;
}

DbResult<std::int64_t> JournalStore::Count(const JournalFilter& filter) {
  using Result = DbResult<std::int64_t>;
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return Result::Failure(db.Error());
  if (!filter.text.empty()) {
    DbResult<const std::vector<JournalCursor>*> matches = TextMatches(**db, filter);
    if (!matches.HasValue()) return Result::Failure(matches.Error());
    return static_cast<std::int64_t>((*matches)->size());
  }
  // Declared before the statement so that it is destroyed after it; the outcome texts are bound by
  // pointer into it.
  const FilterSql where(filter);
  std::string sql = "SELECT count(*) FROM 发布记录表";
  std::vector<DbValue> values;
  if (!where.Empty()) {
    // The indexes alone answer: the rows themselves are never read.
    sql += " WHERE 1";
    if (!where.Outcomes().empty()) {
      // One placeholder per outcome, so two outcomes give "IN (?, ?)". Their values go in ahead of
      // those AddTerms appends, matching the order of the question marks.
      sql += " AND 结果 IN (";
      for (size_t i = 0; i < where.Outcomes().size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
        values.emplace_back(std::string_view(where.Outcomes()[i]));
      }
      sql += ')';
    }
    where.AddTerms(sql, values, std::nullopt);
  }
  DbResult<Statement> stmt = PrepareWith(**db, sql, values);
  if (!stmt.HasValue()) return Result::Failure(stmt.Error());
  DbResult<DbRow> row = stmt->Next();
  // count(*) yields a row even for an empty table, so a missing row is reported as an error, not
  // as zero.
  if (!row.HasValue()) {
    return Result::Failure(row.IsFailed() ? row.Error() : DbError{SQLITE_ERROR, "no count"});
  }
  return row->Int(0);
}

// Reads the rows following a cursor instead of counting an offset, so entries added at the top do
// not shift the next page. Without a cursor it starts at the newest entry.
DbResult<std::vector<JournalRow>> JournalStore::Page(const JournalFilter& filter,
                                                     std::optional<JournalCursor> after,
                                                     size_t limit) {
  using Result = DbResult<std::vector<JournalRow>>;
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return Result::Failure(db.Error());
  if (!filter.text.empty()) {
    DbResult<const std::vector<JournalCursor>*> matches = TextMatches(**db, filter);
    if (!matches.HasValue()) return Result::Failure(matches.Error());
    const std::vector<JournalCursor>& keys = **matches;
    auto from = keys.begin();
    if (after) {
      // The keys run newest first: the first one older than the cursor.
      from = std::partition_point(keys.begin(), keys.end(), [&](const JournalCursor& k) {
        // An equal key counts as passed, so the cursor's own row is not repeated. With keys (time,
        // id) of (20, 7), (10, 5), (10, 4) and the cursor (10, 5), the page starts at (10, 4).
        return k.timeUtc != after->timeUtc ? k.timeUtc > after->timeUtc : k.id >= after->id;
      });
    }
    // The offset is at most the number of keys, so the subtraction below cannot wrap; a cursor
    // behind the last key gives an empty span.
    const auto offset = static_cast<size_t>(from - keys.begin());
    return RowsOf(**db, std::span(keys).subspan(offset, std::min(limit, keys.size() - offset)));
  }
  const FilterSql where(filter);
  DbResult<Walker> walker = Walker::Start(**db, where, after, kRowColumns);
  if (!walker.HasValue()) return Result::Failure(walker.Error());
  return Collect(*walker, 0, limit);
}

// Jumps to a row number without walking from the top each time. anchors_.keys[i] is the key of row
// (i + 1) * kAnchorStride, counted from one. Were the stride 100, position 250 would start after
// keys[1], the 200th row, and skip 50 more.
DbResult<std::vector<JournalRow>> JournalStore::RowsAt(const JournalFilter& filter,
                                                       std::int64_t position, size_t limit) {
  using Result = DbResult<std::vector<JournalRow>>;
  MutexLock lock(mutex_);
  if (position < 0) position = 0;
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return Result::Failure(db.Error());
  if (!filter.text.empty()) {
    DbResult<const std::vector<JournalCursor>*> matches = TextMatches(**db, filter);
    if (!matches.HasValue()) return Result::Failure(matches.Error());
    const std::vector<JournalCursor>& keys = **matches;
    // A position past the end is clamped to the size and yields an empty result.
    const auto from = static_cast<size_t>(std::min<std::int64_t>(position, std::ssize(keys)));
    return RowsOf(**db, std::span(keys).subspan(from, std::min(limit, keys.size() - from)));
  }
  // Anchors hold for one filter and one state of the journal; a change in either starts the list
  // afresh.
  if (!(anchors_.filter == filter) || anchors_.generation != generation_) {
    anchors_ = {filter, generation_, {}};
  }
  const FilterSql where(filter);
  const auto stride = static_cast<std::int64_t>(kAnchorStride);
  const auto strides = static_cast<size_t>(position / stride);
  if (anchors_.keys.size() < strides) {
    // Learn the anchors up to the position in one walk over the keys alone.
    std::optional<JournalCursor> from;
    // Continues behind the last known anchor, so inStride may start at zero and earlier rows are
    // not walked again.
    if (!anchors_.keys.empty()) from = anchors_.keys.back();
    DbResult<Walker> walker = Walker::Start(**db, where, from, kKeyColumns);
    if (!walker.HasValue()) return Result::Failure(walker.Error());
    size_t inStride = 0;
    while (anchors_.keys.size() < strides) {
      DbResult<DbRow> row = walker->Next();
      if (row.IsFailed()) return Result::Failure(row.Error());
      // Anchors found before the end was reached are kept for later calls.
      if (row.IsMissing()) return std::vector<JournalRow>{};  // past the end
      if (++inStride == kAnchorStride) {
        // kKeyColumns names the id first and the time second, while the cursor takes the time
        // first.
        anchors_.keys.push_back({row->Int(1), row->Int(0)});
        inStride = 0;
      }
    }
  }
  std::optional<JournalCursor> from;
  // Positions within the first stride have no anchor and start at the newest row.
  if (strides > 0) from = anchors_.keys[strides - 1];
  DbResult<Walker> walker = Walker::Start(**db, where, from, kRowColumns);
  if (!walker.HasValue()) return Result::Failure(walker.Error());
  return Collect(*walker, static_cast<size_t>(position % stride), limit);
}

// The only read here that also fetches the answer excerpt. The id is bound twice, once for the
// subselect and once for the row itself.
DbResult<JournalRow> JournalStore::Entry(std::int64_t id) {
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbResult<JournalRow>::Failure(db.Error());
  std::string sql = "SELECT ";
  sql += kRowColumns;
  sql +=
      ", (SELECT 回答摘要 FROM 发布记录回答表 WHERE 记录_fk_id = ?) FROM 发布记录表 WHERE id = ?";
  return (*db)->First(sql, {id, id}, [](const DbRow& row) {
    JournalRow r = ReadRow(row);
    // kRowColumns fills columns 0 to 12, so the subselect is column 13; adding a column there
    // moves this index.
    r.entry.answerExcerpt = row.Text(13);
    return r;
  });
}

// Finds the newest entry whose title equals the given one exactly; among entries of the same time
// the higher id wins.
DbResult<JournalRow> JournalStore::LastOfTitle(std::string_view title) {
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbResult<JournalRow>::Failure(db.Error());
  std::string sql = "SELECT ";
  sql += kRowColumns;
  // INDEXED BY: the plan is part of the contract (a hover must never scan the table), and a
  // missing index fails loudly instead of slowing down.
  sql +=
      " FROM 发布记录表 INDEXED BY 发布记录表_标题_时间 WHERE 标题 = ?"
      " ORDER BY 时间 DESC, id DESC LIMIT 1";
  return (*db)->First(sql, {title}, [](const DbRow& row) { return ReadRow(row); });
}

// Returns one element per local day, in order, with zeros for days without entries. Zero or
// negative days give an empty list.
DbResult<std::vector<JournalDayCount>> JournalStore::DailyCounts(std::int64_t fromDay, int days,
                                                                 int utcOffsetSeconds) {
  using Result = DbResult<std::vector<JournalDayCount>>;
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return Result::Failure(db.Error());
  std::vector<JournalDayCount> counts(static_cast<size_t>(std::max(days, 0)));
  for (size_t i = 0; i < counts.size(); ++i) counts[i].day = fromDay + static_cast<std::int64_t>(i);
  if (counts.empty()) return counts;
  // Local midnight of the first day as UTC seconds: day 1 at an offset of 28800 starts at 86400 -
  // 28800 = 57600. A time of 144000 then falls on index (144000 - 57600) / 86400 = 1.
  const std::int64_t from = fromDay * kSecondsPerDay - utcOffsetSeconds;
  const std::int64_t to = from + static_cast<std::int64_t>(days) * kSecondsPerDay;
  // The outcome index holds both columns: the rows themselves are never read.
  DbStatus read = (*db)->ForEach(
      "SELECT 结果, (时间 - ?) / 86400 AS 日, count(*) FROM 发布记录表"
      " WHERE 结果 IN (?, ?, ?, ?) AND 时间 >= ? AND 时间 < ? GROUP BY 结果, 日",
      {from, std::string_view(JournalOutcomeText(JournalOutcome::kSucceeded)),
       std::string_view(JournalOutcomeText(JournalOutcome::kConfirmedOnList)),
       std::string_view(JournalOutcomeText(JournalOutcome::kFailed)),
       std::string_view(JournalOutcomeText(JournalOutcome::kUncertain)), from, to},
      [&counts](const DbRow& row) {
        const std::int64_t day = row.Int(1);
        // Keeps the index below within the vector, whatever the query returns.
        if (day < 0 || day >= static_cast<std::int64_t>(counts.size())) return;
        JournalDayCount& c = counts[static_cast<size_t>(day)];
        const int n = static_cast<int>(row.Int(2));
        switch (OutcomeOf(row.Text(0))) {
          case JournalOutcome::kSucceeded:
          // An entry confirmed on the list counts as a success like a direct one.
          case JournalOutcome::kConfirmedOnList:
            c.successes += n;
            break;
          case JournalOutcome::kFailed:
            c.failures += n;
            break;
          case JournalOutcome::kUncertain:
            c.uncertain += n;
            break;
          case JournalOutcome::kUnfinished:  // not among the counted outcomes
          case JournalOutcome::kSkipped:
            break;
        }
      });
  if (!read) return Result::Failure(read.Error());
  return counts;
}

// Carries no time or title, so the entry is found by its id alone. The lock is left to the
// overload, which takes it itself.
DbStatus JournalStore::MarkLive(std::int64_t id, LiveState state, std::string_view offerId) {
  const JournalLiveMark mark{id, state, std::string(offerId), std::nullopt, {}};
  return MarkLive(std::span(&mark, 1));
}

// Applies the marks in one transaction; the first mark whose entry is not found ends the batch
// with a refusal.
DbStatus JournalStore::MarkLive(std::span<const JournalLiveMark> marks) {
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  Database& d = **db;
  if (d.Mode() == Database::Access::kReadOnly)
    return DbStatus::Failure(DbError::Refused(kNewerFileRefusal));
  if (DbStatus ready = EnsureSearchBlocks(d); !ready) return ready;
  // Raised before the transaction, so cached results are dropped even when the batch fails.
  ++generation_;  // a new offer ID is text the filter matches
  return d.InTransaction([&] {
    // The set is ordered, which puts ids of the same block next to each other; the refresh loop
    // below relies on that.
    std::set<std::int64_t> newIds;  // entries whose searched texts change
    for (const JournalLiveMark& mark : marks) {
      // With a time given, id, time and title must all agree, so an id that now belongs to a
      // different entry is treated as gone.
      DbResult<std::int64_t> found =
          mark.timeUtc ? d.First("SELECT id FROM 发布记录表 WHERE id = ? AND 时间 = ? AND 标题 = ?",
                                 {mark.id, *mark.timeUtc, mark.title},
                                 [](const DbRow& row) { return row.Int(0); })
                       : d.First("SELECT id FROM 发布记录表 WHERE id = ?", {mark.id},
                                 [](const DbRow& row) { return row.Int(0); });
      if (found.IsFailed()) return DbStatus::FailureOf(found);
      if (found.IsMissing()) return DbStatus::Failure(DbError::Refused("该发布记录已不存在。"));
      const std::string_view state(LiveStateText(mark.state));
      // An empty offer ID leaves the stored one in place; the searched texts then stay the same
      // and no block needs rebuilding.
      DbStatus updated =
          mark.offerId.empty()
              ? d.Execute("UPDATE 发布记录表 SET 上线核对 = ? WHERE id = ?", {state, mark.id})
              : d.Execute("UPDATE 发布记录表 SET 上线核对 = ?, 信息编号 = ? WHERE id = ?",
                          {state, mark.offerId, mark.id});
      if (!updated) return updated;
      if (!mark.offerId.empty()) newIds.insert(mark.id);
    }
    std::int64_t refreshedBlock = -1;
    for (std::int64_t id : newIds) {
      const std::int64_t block = id / kSearchBlockEntries;
      // For ids 33, 40 and 70 the blocks are 1, 1 and 2, so 40 is skipped and two rebuilds
      // suffice.
      if (block == refreshedBlock) continue;
      if (DbStatus refreshed = RefreshSearchBlocks(d, id, id); !refreshed) return refreshed;
      refreshedBlock = block;
    }
    return DbStatus::Ok();
  });
}

// Empties the entries, search blocks, run log and answers together. No repair of the blocks is
// needed first: with both tables empty, SearchBlocksCurrent compares 0 with 0 and finds them
// current.
DbStatus JournalStore::Clear() {
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  Database& d = **db;
  if (d.Mode() == Database::Access::kReadOnly)
    return DbStatus::Failure(DbError::Refused(kNewerFileRefusal));
  ++generation_;
  return d.InTransaction([&] {
    // Without a WHERE SQLite empties a table in one step instead of row by row.
    if (DbStatus done = d.Execute("DELETE FROM 发布记录表"); !done) return done;
    if (DbStatus done = ClearSearchBlocks(d); !done) return done;
    // The log of the runs goes with the entries it tells about.
    if (DbStatus done = ClearRunLog(d); !done) return done;
    return d.Execute("DELETE FROM 发布记录回答表");
  });
}

}  // namespace orvanta

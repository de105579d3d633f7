#include "journal/JournalStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <limits>
#include <ostream>
#include <unordered_map>
#include <utility>

#include "config/ConfigSchema.h"
#include "journal/JournalSearch.h"
#include "tools/OfferCsv.h"

namespace orvanta {
namespace {

constexpr std::int64_t kMinTime = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxTime = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSecondsPerDay = 86400;

// Column order of every row read; ReadRow depends on it.
constexpr std::string_view kRowColumns =
    "id, 时间, 配置, 账号, 序号, 标题, 发布类型, 结果, 原因, HTTP状态, 用时毫秒, 信息编号, "
    "上线核对";
// Enough to order and count: the indexes hold both, so a walk over them never reads a row.
constexpr std::string_view kKeyColumns = "id, 时间";

constexpr char kNewerFileRefusal[] =
    "配置数据库来自较新版本的程序，本次以只读方式打开，发布记录不会保存。";

DbError Refused(std::string message) {
  return {DbError::kRefused, std::move(message)};
}

// Database::Prepare takes its values as a braced list; the filters here decide how many.
DbResult<Statement> PrepareWith(Database& db, const std::string& sql,
                                const std::vector<DbValue>& v) {
  switch (v.size()) {
    case 0:
      return db.Prepare(sql);
    case 1:
      return db.Prepare(sql, {v[0]});
    case 2:
      return db.Prepare(sql, {v[0], v[1]});
    case 3:
      return db.Prepare(sql, {v[0], v[1], v[2]});
    case 4:
      return db.Prepare(sql, {v[0], v[1], v[2], v[3]});
    case 5:
      return db.Prepare(sql, {v[0], v[1], v[2], v[3], v[4]});
    case 6:
      return db.Prepare(sql, {v[0], v[1], v[2], v[3], v[4], v[5]});
    case 7:
      return db.Prepare(sql, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    case 8:
      return db.Prepare(sql, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
    case 9:
      return db.Prepare(sql, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
    case 10:
      return db.Prepare(sql, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
    case 11:
      return db.Prepare(sql, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]});
    case 12:
      return db.Prepare(sql,
                        {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]});
    default:
      return DbResult<Statement>::Failure({SQLITE_RANGE, "too many values"});
  }
}

// A filter without text as statement terms (a text is searched in the packed blocks instead,
// journal/JournalSearch.h). Its texts are bound by pointer (the platform binds statically), so
// a FilterSql outlives every statement made from it.
class FilterSql {
 public:
  explicit FilterSql(const JournalFilter& filter)
      : from_(filter.fromUtc.value_or(kMinTime)),
        upper_(filter.toUtc ? (*filter.toUtc == kMinTime ? kMinTime : *filter.toUtc - 1)
                            : kMaxTime),
        empty_(!filter.fromUtc && !filter.toUtc) {
    // Every outcome is no condition: the time index then serves the order without a merge.
    if (filter.outcomes.size() < 4) {
      for (JournalOutcome o : filter.outcomes) outcomes_.push_back(JournalOutcomeText(o));
    }
    empty_ = empty_ && outcomes_.empty();
  }

  [[nodiscard]] bool Empty() const { return empty_; }
  [[nodiscard]] const std::vector<const char*>& Outcomes() const { return outcomes_; }

  // " AND ..." for the time range and the rows after `after`.
  void AddTerms(std::string& sql, std::vector<DbValue>& values,
                std::optional<JournalCursor> after) const {
    std::int64_t upper = upper_;
    std::int64_t idBelow = kMaxTime;
    if (after && after->timeUtc <= upper) {
      upper = after->timeUtc;
      idBelow = after->id;
    }
    const char* time = " AND 时间";
    if (from_ != kMinTime) {
      sql += time;
      sql += " >= ?";
      values.emplace_back(from_);
    }
    if (upper != kMaxTime) {
      sql += time;
      sql += " <= ?";
      values.emplace_back(upper);
    }
    if (idBelow != kMaxTime) {
      // Not an OR of the two bounds: that would tempt the planner away from the ordered index.
      sql += " AND NOT (时间 = ? AND id >= ?)";
      values.insert(values.end(), {upper, idBelow});
    }
  }

 private:
  std::int64_t from_;
  std::int64_t upper_;  // inclusive
  bool empty_;
  std::vector<const char*> outcomes_;
};

// The filtered rows in the journal's order. With an outcome set it merges one ordered walk of
// the outcome index per outcome, so neither a rare nor a common outcome needs a sort.
class Walker {
 public:
  static DbResult<Walker> Start(Database& db, const FilterSql& filter,
                                std::optional<JournalCursor> after, std::string_view columns) {
    Walker walker;
    const size_t streams = filter.Outcomes().empty() ? 1 : filter.Outcomes().size();
    walker.streams_.reserve(streams);
    for (size_t i = 0; i < streams; ++i) {
      std::string sql = "SELECT ";
      sql += columns;
      sql += " FROM 发布记录表 WHERE 1";
      std::vector<DbValue> values;
      if (!filter.Outcomes().empty()) {
        sql += " AND 结果 = ?";
        values.emplace_back(std::string_view(filter.Outcomes()[i]));
      }
      filter.AddTerms(sql, values, after);
      sql += " ORDER BY 时间 DESC, id DESC";
      DbResult<Statement> stmt = PrepareWith(db, sql, values);
      if (!stmt.HasValue()) return DbResult<Walker>::Failure(stmt.Error());
      walker.streams_.push_back({std::move(stmt).Value(), false, DbRow(nullptr), {}});
      if (DbStatus stepped = walker.Step(walker.streams_.back()); !stepped)
        return DbResult<Walker>::Failure(stepped.Error());
    }
    return walker;
  }

  // The next row (valid until the next call); Missing after the last.
  DbResult<DbRow> Next() {
    if (taken_ != kNone) {
      if (DbStatus stepped = Step(streams_[taken_]); !stepped)
        return DbResult<DbRow>::Failure(stepped.Error());
      taken_ = kNone;
    }
    for (size_t i = 0; i < streams_.size(); ++i) {
      if (streams_[i].done) continue;
      if (taken_ == kNone || After(streams_[taken_].key, streams_[i].key)) taken_ = i;
    }
    if (taken_ == kNone) return DbResult<DbRow>::Missing();
    return streams_[taken_].row;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  struct Stream {
    Statement stmt;
    bool done = false;
    DbRow row{nullptr};
    JournalCursor key;
  };
  // True when `b` comes before `a` in the journal's order (newer).
  static bool After(const JournalCursor& a, const JournalCursor& b) {
    return b.timeUtc != a.timeUtc ? b.timeUtc > a.timeUtc : b.id > a.id;
  }
  DbStatus Step(Stream& s) {
    DbResult<DbRow> row = s.stmt.Next();
    if (row.IsFailed()) return DbStatus::FailureOf(row);
    if (row.IsMissing()) {
      s.done = true;
      return DbStatus::Ok();
    }
    s.row = *row;
    s.key = {s.row.Int(1), s.row.Int(0)};
    return DbStatus::Ok();
  }
  std::vector<Stream> streams_;
  size_t taken_ = kNone;
};

JournalOutcome OutcomeOf(const std::string& text) {
  // A text this program does not know (a newer one's) is shown as the cautious reading.
  return JournalOutcomeFromText(text).value_or(JournalOutcome::kUncertain);
}

JournalRow ReadRow(const DbRow& row) {
  JournalRow r;
  r.id = row.Int(0);
  JournalEntry& e = r.entry;
  e.timeUtc = row.Int(1);
  e.configuration = row.Text(2);
  e.account = row.Text(3);
  e.rowNumber = static_cast<long>(row.Int(4));
  e.title = row.Text(5);
  e.publishType = row.Text(6);
  e.outcome = OutcomeOf(row.Text(7));
  e.reason = row.Text(8);
  e.httpStatus = static_cast<int>(row.Int(9));
  e.elapsedMs = row.Int(10);
  e.offerId = row.Text(11);
  const std::string live = row.Text(12);
  if (live == kLiveOnline) r.live = LiveState::kOnline;
  if (live == kLiveNotFound) r.live = LiveState::kNotFound;
  return r;
}

// Reads up to `limit` rows, after skipping `skip`.
DbResult<std::vector<JournalRow>> Collect(Walker& walker, size_t skip, size_t limit) {
  using Result = DbResult<std::vector<JournalRow>>;
  std::vector<JournalRow> rows;
  rows.reserve(std::min<size_t>(limit, 1024));
  while (rows.size() < limit) {
    DbResult<DbRow> row = walker.Next();
    if (row.IsFailed()) return Result::Failure(row.Error());
    if (row.IsMissing()) break;
    if (skip > 0) {
      --skip;
      continue;
    }
    rows.push_back(ReadRow(*row));
  }
  return rows;
}

// The rows of `keys`, in their order: a text filter's matches are known by key. One statement
// reads them all (the ids go in as one JSON array), not one statement per row: preparing is most
// of a single-row read. An entry gone since (removed by another program) is left out.
DbResult<std::vector<JournalRow>> RowsOf(Database& db, std::span<const JournalCursor> keys) {
  using Result = DbResult<std::vector<JournalRow>>;
  std::string ids = "[";
  std::unordered_map<std::int64_t, size_t> positions;
  positions.reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) ids += ',';
    ids += std::to_string(keys[i].id);
    positions.emplace(keys[i].id, i);
  }
  ids += ']';
  std::string sql = "SELECT ";
  sql += kRowColumns;
  sql += " FROM 发布记录表 WHERE id IN (SELECT value FROM json_each(?))";
  std::vector<std::optional<JournalRow>> found(keys.size());
  DbStatus read = db.ForEach(sql, {std::string_view(ids)}, [&](const DbRow& row) {
    if (auto at = positions.find(row.Int(0)); at != positions.end())
      found[at->second] = ReadRow(row);
  });
  if (!read) return Result::Failure(read.Error());
  std::vector<JournalRow> rows;
  rows.reserve(keys.size());
  for (std::optional<JournalRow>& row : found) {
    if (row) rows.push_back(std::move(*row));
  }
  return rows;
}

DbStatus InTransaction(Database& db, const auto& work) {
  DbResult<Transaction> tx = db.Begin();
  if (!tx.HasValue()) return DbStatus::FailureOf(tx);
  if (DbStatus done = work(); !done) return done;
  return tx->Commit();
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::string FormatJournalTime(std::int64_t timeUtc, int utcOffsetSeconds) {
  const std::int64_t local = timeUtc + utcOffsetSeconds;
  const std::int64_t days = FloorDiv(local, kSecondsPerDay);
  const std::int64_t secs = local - days * kSecondsPerDay;
  std::int64_t y = 0;
  unsigned m = 0;
  unsigned d = 0;
  CivilFromDays(days, y, m, d);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld:%02lld",
                static_cast<long long>(y), m, d, static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
  return text;
}

JournalStore::JournalStore(std::string databasePath) : path_(std::move(databasePath)) {}

DbResult<Database*> JournalStore::Connection() {
  if (db_) return &*db_;
  DbResult<Database> db = Database::Open(path_, Database::Access::kReadWrite);
  // The journal lives in the file that comes with the program: no file is a failure, not an
  // empty journal.
  if (db.IsMissing()) return DbResult<Database*>::Failure({SQLITE_CANTOPEN, "no such file"});
  if (db.IsFailed()) return DbResult<Database*>::Failure(db.Error());
  DbResult<int> version = db->UserVersion();
  if (version.IsFailed()) return DbResult<Database*>::Failure(version.Error());
  if (*version > ConfigSchemaVersion()) {
    // A newer program's file: read, never changed (as the configuration store treats it).
    db = Database::Open(path_, Database::Access::kReadOnly);
    if (!db.HasValue()) return DbResult<Database*>::Failure(db.Error());
  }
  // No memory-mapped reads, although they would spare a text filter a quarter of its time: the
  // program folder may sit on a removable disk, and a failing read under a mapped page ends the
  // program with a signal instead of an error the seller can read.
  db_ = std::move(db).Value();
  searchRepaired_ = false;
  return &*db_;
}

DbStatus JournalStore::Append(std::span<const JournalEntry> entries) {
  MutexLock lock(mutex_);
  if (entries.empty()) return DbStatus::Ok();
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  Database& d = **db;
  if (d.Mode() == Database::Access::kReadOnly) return DbStatus::Failure(Refused(kNewerFileRefusal));
  if (DbStatus ready = EnsureSearchBlocks(d); !ready) return ready;
  DbStatus done = InTransaction(d, [&] {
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
      lastId = d.LastInsertId();
      if (firstId == 0) firstId = lastId;
      if (e.answerExcerpt.empty()) continue;
      inserted = d.Execute("INSERT INTO 发布记录回答表 (记录_fk_id, 回答摘要) VALUES (?, ?)",
                           {lastId, e.answerExcerpt});
      if (!inserted) return inserted;
    }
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

DbResult<const std::vector<JournalCursor>*> JournalStore::TextMatches(Database& db,
                                                                      const JournalFilter& filter) {
  using Result = DbResult<const std::vector<JournalCursor>*>;
  if (DbStatus ready = EnsureSearchBlocks(db); !ready) return Result::Failure(ready.Error());
  // Another connection's commit (another program on the same file) changes the data version.
  DbResult<std::int64_t> version =
      db.First("PRAGMA data_version", {}, [](const DbRow& row) { return row.Int(0); });
  if (version.IsFailed()) return Result::Failure(version.Error());
  if (matches_ && matches_->filter == filter && matches_->generation == generation_ &&
      matches_->dataVersion == version.ValueOr(0)) {
    return &matches_->keys;
  }
  matches_.reset();
  DbResult<std::vector<JournalCursor>> found = FindJournalText(db, filter);
  if (!found.HasValue()) return Result::Failure(found.Error());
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
  const FilterSql where(filter);
  std::string sql = "SELECT count(*) FROM 发布记录表";
  std::vector<DbValue> values;
  if (!where.Empty()) {
    // The indexes alone answer: the rows themselves are never read.
    sql += " WHERE 1";
    if (!where.Outcomes().empty()) {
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
  if (!row.HasValue()) {
    return Result::Failure(row.IsFailed() ? row.Error() : DbError{SQLITE_ERROR, "no count"});
  }
  return row->Int(0);
}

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
        return k.timeUtc != after->timeUtc ? k.timeUtc > after->timeUtc : k.id >= after->id;
      });
    }
    const auto offset = static_cast<size_t>(from - keys.begin());
    return RowsOf(**db, std::span(keys).subspan(offset, std::min(limit, keys.size() - offset)));
  }
  const FilterSql where(filter);
  DbResult<Walker> walker = Walker::Start(**db, where, after, kRowColumns);
  if (!walker.HasValue()) return Result::Failure(walker.Error());
  return Collect(*walker, 0, limit);
}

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
    const auto from = static_cast<size_t>(std::min<std::int64_t>(position, std::ssize(keys)));
    return RowsOf(**db, std::span(keys).subspan(from, std::min(limit, keys.size() - from)));
  }
  if (!(anchors_.filter == filter) || anchors_.generation != generation_) {
    anchors_ = {filter, generation_, {}};
  }
  const FilterSql where(filter);
  const auto stride = static_cast<std::int64_t>(kAnchorStride);
  const auto strides = static_cast<size_t>(position / stride);
  if (anchors_.keys.size() < strides) {
    // Learn the anchors up to the position in one walk over the keys alone.
    std::optional<JournalCursor> from;
    if (!anchors_.keys.empty()) from = anchors_.keys.back();
    DbResult<Walker> walker = Walker::Start(**db, where, from, kKeyColumns);
    if (!walker.HasValue()) return Result::Failure(walker.Error());
    size_t inStride = 0;
    while (anchors_.keys.size() < strides) {
      DbResult<DbRow> row = walker->Next();
      if (row.IsFailed()) return Result::Failure(row.Error());
      if (row.IsMissing()) return std::vector<JournalRow>{};  // past the end
      if (++inStride == kAnchorStride) {
        anchors_.keys.push_back({row->Int(1), row->Int(0)});
        inStride = 0;
      }
    }
  }
  std::optional<JournalCursor> from;
  if (strides > 0) from = anchors_.keys[strides - 1];
  DbResult<Walker> walker = Walker::Start(**db, where, from, kRowColumns);
  if (!walker.HasValue()) return Result::Failure(walker.Error());
  return Collect(*walker, static_cast<size_t>(position % stride), limit);
}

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
    r.entry.answerExcerpt = row.Text(13);
    return r;
  });
}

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

DbResult<std::vector<JournalDayCount>> JournalStore::DailyCounts(std::int64_t fromDay, int days,
                                                                 int utcOffsetSeconds) {
  using Result = DbResult<std::vector<JournalDayCount>>;
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return Result::Failure(db.Error());
  std::vector<JournalDayCount> counts(static_cast<size_t>(std::max(days, 0)));
  for (size_t i = 0; i < counts.size(); ++i) counts[i].day = fromDay + static_cast<std::int64_t>(i);
  if (counts.empty()) return counts;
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
        if (day < 0 || day >= static_cast<std::int64_t>(counts.size())) return;
        JournalDayCount& c = counts[static_cast<size_t>(day)];
        const int n = static_cast<int>(row.Int(2));
        switch (OutcomeOf(row.Text(0))) {
          case JournalOutcome::kSucceeded:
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

DbStatus JournalStore::ExportCsv(const JournalFilter& filter, std::ostream& out,
                                 int utcOffsetSeconds) {
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  std::string text =
      "\xEF\xBB\xBF"
      "时间,配置,账号,序号,标题,发布类型,结果,原因,HTTP状态,用时毫秒,信息编号,上线核对\r\n";
  auto flush = [&] {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
    return static_cast<bool>(out);
  };
  // False when the file would not take it.
  auto write = [&](const JournalRow& r) {
    const JournalEntry& e = r.entry;
    const std::string cells[] = {
        FormatJournalTime(e.timeUtc, utcOffsetSeconds),
        e.configuration,
        e.account,
        std::to_string(e.rowNumber),
        e.title,
        e.publishType,
        JournalOutcomeText(e.outcome),
        e.reason,
        std::to_string(e.httpStatus),
        std::to_string(e.elapsedMs),
        e.offerId,
        r.live ? LiveStateText(*r.live) : "",
    };
    for (size_t i = 0; i < std::size(cells); ++i) {
      if (i > 0) text += ',';
      AppendCsvCell(text, cells[i]);
    }
    text += "\r\n";
    return text.size() < 64 * 1024 || flush();
  };
  const DbError refused = Refused("导出文件写入失败。");
  if (!filter.text.empty()) {
    // A text filter's rows come by key, a thousand at a time.
    DbResult<const std::vector<JournalCursor>*> matches = TextMatches(**db, filter);
    if (!matches.HasValue()) return DbStatus::FailureOf(matches);
    const std::span<const JournalCursor> keys(**matches);
    for (size_t at = 0; at < keys.size(); at += 1000) {
      DbResult<std::vector<JournalRow>> rows =
          RowsOf(**db, keys.subspan(at, std::min<size_t>(1000, keys.size() - at)));
      if (!rows.HasValue()) return DbStatus::FailureOf(rows);
      for (const JournalRow& r : *rows) {
        if (!write(r)) return DbStatus::Failure(refused);
      }
    }
  } else {
    DbResult<Walker> walker = Walker::Start(**db, FilterSql(filter), std::nullopt, kRowColumns);
    if (!walker.HasValue()) return DbStatus::FailureOf(walker);
    while (true) {
      DbResult<DbRow> row = walker->Next();
      if (row.IsFailed()) return DbStatus::FailureOf(row);
      if (row.IsMissing()) break;
      if (!write(ReadRow(*row))) return DbStatus::Failure(refused);
    }
  }
  if (!flush() || !out.flush()) return DbStatus::Failure(refused);
  return DbStatus::Ok();
}

DbStatus JournalStore::MarkLive(std::int64_t id, LiveState state, std::string_view offerId) {
  const JournalLiveMark mark{id, state, std::string(offerId), std::nullopt, {}};
  return MarkLive(std::span(&mark, 1));
}

DbStatus JournalStore::MarkLive(std::span<const JournalLiveMark> marks) {
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  Database& d = **db;
  if (d.Mode() == Database::Access::kReadOnly) return DbStatus::Failure(Refused(kNewerFileRefusal));
  if (DbStatus ready = EnsureSearchBlocks(d); !ready) return ready;
  ++generation_;  // a new offer ID is text the filter matches
  return InTransaction(d, [&] {
    std::set<std::int64_t> newIds;  // entries whose searched texts change
    for (const JournalLiveMark& mark : marks) {
      DbResult<std::int64_t> found =
          mark.timeUtc
              ? d.First("SELECT id FROM 发布记录表 WHERE id = ? AND 时间 = ? AND 标题 = ?",
                        {mark.id, *mark.timeUtc, mark.title},
                        [](const DbRow& row) { return row.Int(0); })
              : d.First("SELECT id FROM 发布记录表 WHERE id = ?", {mark.id},
                        [](const DbRow& row) { return row.Int(0); });
      if (found.IsFailed()) return DbStatus::FailureOf(found);
      if (found.IsMissing()) return DbStatus::Failure(Refused("该发布记录已不存在。"));
      const std::string_view state(LiveStateText(mark.state));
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
      if (block == refreshedBlock) continue;
      if (DbStatus refreshed = RefreshSearchBlocks(d, id, id); !refreshed) return refreshed;
      refreshedBlock = block;
    }
    return DbStatus::Ok();
  });
}

DbStatus JournalStore::Clear() {
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  Database& d = **db;
  if (d.Mode() == Database::Access::kReadOnly) return DbStatus::Failure(Refused(kNewerFileRefusal));
  ++generation_;
  return InTransaction(d, [&] {
    // Without a WHERE SQLite empties a table in one step instead of row by row.
    if (DbStatus done = d.Execute("DELETE FROM 发布记录表"); !done) return done;
    if (DbStatus done = ClearSearchBlocks(d); !done) return done;
    return d.Execute("DELETE FROM 发布记录回答表");
  });
}

}  // namespace orvanta

#include "journal/JournalStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <limits>
#include <ostream>
#include <utility>

#include "config/ConfigSchema.h"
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

char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds eight bytes at a time (the filter folds every row's texts): a byte gets 0x20 added
// exactly when it is 'A'..'Z'; bytes of multi-byte UTF-8 characters (0x80 and up) stay.
void FoldInto(char* out, std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, text.data() + i, 8);
    const std::uint64_t low = x & ~kHigh;
    const std::uint64_t atLeastA = low + kOnes * (0x80 - 'A');
    const std::uint64_t aboveZ = low + kOnes * (0x80 - 'Z' - 1);
    const std::uint64_t upper = atLeastA & ~aboveZ & ~x & kHigh;
    x |= upper >> 2;
    std::memcpy(out + i, &x, 8);
  }
  for (; i < text.size(); ++i) out[i] = FoldAscii(text[i]);
}

// The SQL function behind the text filter: journal_text_has(needle, text, ...) is 1 when one of
// the texts holds the needle, ASCII letters compared without regard to case (the needle comes
// folded). SQLite's own LIKE and instr are several times slower on CJK text at a million rows,
// and LIKE would read '%' and '_' in the seller's text as wildcards.
constexpr char kTextHas[] = "journal_text_has";

bool TextHas(std::span<const std::string_view> args) {
  const std::string_view needle = args[0];
  bool fold = false;
  for (char c : needle) fold = fold || (c >= 'a' && c <= 'z');
  // The texts joined by NULs for one search per row: at a million rows the searches' own
  // start-up costs more than the copy. A NUL in the needle could match across two texts, and a
  // text too long for the buffer is searched alone.
  const bool join = needle.find('\0') == std::string_view::npos;
  char joined[4096];
  size_t used = 0;
  for (std::string_view text : args.subspan(1)) {
    if (text.size() < needle.size()) continue;
    if (join && used + text.size() < sizeof joined) {
      if (fold) {
        FoldInto(joined + used, text);
      } else {
        std::memcpy(joined + used, text.data(), text.size());
      }
      used += text.size();
      joined[used++] = '\0';
      continue;
    }
    std::string alone(text);
    if (fold) FoldInto(alone.data(), text);
    if (alone.find(needle) != std::string::npos) return true;
  }
  return used > 0 && memmem(joined, used, needle.data(), needle.size()) != nullptr;
}

// The filter as statement terms. Its texts are bound by pointer (the platform binds statically),
// so a FilterSql outlives every statement made from it.
class FilterSql {
 public:
  explicit FilterSql(const JournalFilter& filter)
      : from_(filter.fromUtc.value_or(kMinTime)),
        upper_(filter.toUtc ? (*filter.toUtc == kMinTime ? kMinTime : *filter.toUtc - 1)
                            : kMaxTime),
        empty_(!filter.fromUtc && !filter.toUtc && filter.text.empty()) {
    // Every outcome is no condition: the time index then serves the order without a merge.
    if (filter.outcomes.size() < 4) {
      for (JournalOutcome o : filter.outcomes) outcomes_.push_back(JournalOutcomeText(o));
    }
    empty_ = empty_ && outcomes_.empty();
    needle_ = filter.text;
    for (char& c : needle_) c = FoldAscii(c);
  }

  [[nodiscard]] bool Empty() const { return empty_; }
  [[nodiscard]] const std::vector<const char*>& Outcomes() const { return outcomes_; }

  [[nodiscard]] bool HasText() const { return !needle_.empty(); }

  // " AND ..." for the time range, the rows after `after` and the text. `indexed`: false keeps
  // the time index out of it (a unary +), for a count that reads every row anyway.
  void AddTerms(std::string& sql, std::vector<DbValue>& values, std::optional<JournalCursor> after,
                bool indexed = true) const {
    std::int64_t upper = upper_;
    std::int64_t idBelow = kMaxTime;
    if (after && after->timeUtc <= upper) {
      upper = after->timeUtc;
      idBelow = after->id;
    }
    // An open end is no term at all: a scan then reads one column fewer per row.
    const char* time = indexed ? " AND 时间" : " AND +时间";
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
    if (needle_.empty()) return;
    sql += " AND ";
    sql += kTextHas;
    sql += "(?, 标题, 原因, 配置, 账号, 信息编号)";
    values.emplace_back(std::string_view(needle_));
  }

 private:
  std::int64_t from_;
  std::int64_t upper_;  // inclusive
  bool empty_;
  std::vector<const char*> outcomes_;
  std::string needle_;  // folded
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
  if (DbStatus defined = db->DefineTextTest(kTextHas, 6, TextHas); !defined)
    return DbResult<Database*>::Failure(defined.Error());
  db_ = std::move(db).Value();
  return &*db_;
}

DbStatus JournalStore::Append(std::span<const JournalEntry> entries) {
  std::lock_guard lock(mutex_);
  if (entries.empty()) return DbStatus::Ok();
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  Database& d = **db;
  if (d.Mode() == Database::Access::kReadOnly) return DbStatus::Failure(Refused(kNewerFileRefusal));
  DbStatus done = InTransaction(d, [&] {
    for (const JournalEntry& e : entries) {
      DbStatus inserted = d.Execute(
          "INSERT INTO 发布记录表 (时间, 配置, 账号, 序号, 标题, 发布类型, 结果, 原因, HTTP状态,"
          " 用时毫秒, 信息编号) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {e.timeUtc, e.configuration, e.account, static_cast<std::int64_t>(e.rowNumber), e.title,
           e.publishType, std::string_view(JournalOutcomeText(e.outcome)), e.reason,
           static_cast<std::int64_t>(e.httpStatus), static_cast<std::int64_t>(e.elapsedMs),
           e.offerId});
      if (!inserted) return inserted;
      if (e.answerExcerpt.empty()) continue;
      inserted = d.Execute("INSERT INTO 发布记录回答表 (记录_fk_id, 回答摘要) VALUES (?, ?)",
                           {d.LastInsertId(), e.answerExcerpt});
      if (!inserted) return inserted;
    }
    return DbStatus::Ok();
  });
  ++generation_;  // even a failed batch may have moved ids; anchors are cheap to learn again
  return done;
}

DbResult<std::int64_t> JournalStore::Count(const JournalFilter& filter) {
  using Result = DbResult<std::int64_t>;
  std::lock_guard lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return Result::Failure(db.Error());
  const FilterSql where(filter);
  std::string sql = "SELECT count(*) FROM 发布记录表";
  std::vector<DbValue> values;
  if (!where.Empty()) {
    // The text is tested on every row of the range. Reaching the rows through an index costs a
    // seek each; reading the table in its own order does not, and at a million rows that is
    // most of the time. Without a text the indexes alone answer.
    const bool indexed = !where.HasText();
    sql += " WHERE 1";
    if (!where.Outcomes().empty()) {
      sql += indexed ? " AND 结果 IN (" : " AND +结果 IN (";
      for (size_t i = 0; i < where.Outcomes().size(); ++i) {
        sql += i == 0 ? "?" : ", ?";
        values.emplace_back(std::string_view(where.Outcomes()[i]));
      }
      sql += ')';
    }
    where.AddTerms(sql, values, std::nullopt, indexed);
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
  std::lock_guard lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return Result::Failure(db.Error());
  const FilterSql where(filter);
  DbResult<Walker> walker = Walker::Start(**db, where, after, kRowColumns);
  if (!walker.HasValue()) return Result::Failure(walker.Error());
  return Collect(*walker, 0, limit);
}

DbResult<std::vector<JournalRow>> JournalStore::RowsAt(const JournalFilter& filter,
                                                       std::int64_t position, size_t limit) {
  using Result = DbResult<std::vector<JournalRow>>;
  std::lock_guard lock(mutex_);
  if (position < 0) position = 0;
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return Result::Failure(db.Error());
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
  std::lock_guard lock(mutex_);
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
  std::lock_guard lock(mutex_);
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
  std::lock_guard lock(mutex_);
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
        }
      });
  if (!read) return Result::Failure(read.Error());
  return counts;
}

DbStatus JournalStore::ExportCsv(const JournalFilter& filter, std::ostream& out,
                                 int utcOffsetSeconds) {
  std::lock_guard lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  const FilterSql where(filter);
  DbResult<Walker> walker = Walker::Start(**db, where, std::nullopt, kRowColumns);
  if (!walker.HasValue()) return DbStatus::FailureOf(walker);
  std::string text =
      "\xEF\xBB\xBF"
      "时间,配置,账号,序号,标题,发布类型,结果,原因,HTTP状态,用时毫秒,信息编号,上线核对\r\n";
  auto flush = [&] {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
    return static_cast<bool>(out);
  };
  while (true) {
    DbResult<DbRow> row = walker->Next();
    if (row.IsFailed()) return DbStatus::FailureOf(row);
    if (row.IsMissing()) break;
    const JournalRow r = ReadRow(*row);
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
    if (text.size() >= 64 * 1024 && !flush()) break;
  }
  if (!flush() || !out.flush()) return DbStatus::Failure(Refused("导出文件写入失败。"));
  return DbStatus::Ok();
}

DbStatus JournalStore::MarkLive(std::int64_t id, LiveState state, std::string_view offerId) {
  std::lock_guard lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  Database& d = **db;
  if (d.Mode() == Database::Access::kReadOnly) return DbStatus::Failure(Refused(kNewerFileRefusal));
  ++generation_;  // a new offer ID is text the filter matches
  return InTransaction(d, [&] {
    DbResult<std::int64_t> found = d.First("SELECT id FROM 发布记录表 WHERE id = ?", {id},
                                           [](const DbRow& row) { return row.Int(0); });
    if (found.IsFailed()) return DbStatus::FailureOf(found);
    if (found.IsMissing()) return DbStatus::Failure(Refused("该发布记录已不存在。"));
    if (offerId.empty()) {
      return d.Execute("UPDATE 发布记录表 SET 上线核对 = ? WHERE id = ?",
                       {std::string_view(LiveStateText(state)), id});
    }
    return d.Execute("UPDATE 发布记录表 SET 上线核对 = ?, 信息编号 = ? WHERE id = ?",
                     {std::string_view(LiveStateText(state)), offerId, id});
  });
}

DbStatus JournalStore::Clear() {
  std::lock_guard lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  Database& d = **db;
  if (d.Mode() == Database::Access::kReadOnly) return DbStatus::Failure(Refused(kNewerFileRefusal));
  ++generation_;
  return InTransaction(d, [&] {
    // Without a WHERE SQLite empties a table in one step instead of row by row.
    if (DbStatus done = d.Execute("DELETE FROM 发布记录表"); !done) return done;
    return d.Execute("DELETE FROM 发布记录回答表");
  });
}

}  // namespace orvanta

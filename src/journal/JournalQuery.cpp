#include "journal/JournalQuery.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace orvanta::journal_query {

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

FilterSql::FilterSql(const JournalFilter& filter)
    : from_(filter.fromUtc.value_or(kMinTime)),
      upper_(filter.toUtc ? (*filter.toUtc == kMinTime ? kMinTime : *filter.toUtc - 1) : kMaxTime),
      empty_(!filter.fromUtc && !filter.toUtc) {
  // Every outcome is no condition: the time index then serves the order without a merge.
  if (filter.outcomes.size() < 4) {
    for (JournalOutcome o : filter.outcomes) outcomes_.push_back(JournalOutcomeText(o));
  }
  empty_ = empty_ && outcomes_.empty();
}

void FilterSql::AddTerms(std::string& sql, std::vector<DbValue>& values,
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

DbResult<Walker> Walker::Start(Database& db, const FilterSql& filter,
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

DbResult<DbRow> Walker::Next() {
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

DbStatus Walker::Step(Stream& s) {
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

}  // namespace orvanta::journal_query

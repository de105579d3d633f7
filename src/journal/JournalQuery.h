// The journal's reading machinery, shared by the store's queries (journal/JournalStore.cpp)
// and its export (journal/JournalExport.cpp): the columns every row read names, a filter without
// text as statement terms, and the ordered walk over the filtered rows. Internal to journal/.
//
// Thread-safety: none; JournalStore's mutex serialises every use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "journal/JournalTypes.h"
#include "platform/Database.h"

namespace orvanta::journal_query {

inline constexpr std::int64_t kMinTime = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t kMaxTime = std::numeric_limits<std::int64_t>::max();

// Column order of every row read; ReadRow depends on it.
inline constexpr std::string_view kRowColumns =
    "id, 时间, 配置, 账号, 序号, 标题, 发布类型, 结果, 原因, HTTP状态, 用时毫秒, 信息编号, "
    "上线核对";
// Enough to order and count: the indexes hold both, so a walk over them never reads a row.
inline constexpr std::string_view kKeyColumns = "id, 时间";

// Database::Prepare takes its values as a braced list; the filters here decide how many.
DbResult<Statement> PrepareWith(Database& db, const std::string& sql,
                                const std::vector<DbValue>& v);

// A filter without text as statement terms (a text is searched in the packed blocks instead,
// journal/JournalSearch.h). Its texts are bound by pointer (the platform binds statically), so
// a FilterSql outlives every statement made from it.
class FilterSql {
 public:
  explicit FilterSql(const JournalFilter& filter);

  [[nodiscard]] bool Empty() const { return empty_; }
  [[nodiscard]] const std::vector<const char*>& Outcomes() const { return outcomes_; }

  // " AND ..." for the time range and the rows after `after`.
  void AddTerms(std::string& sql, std::vector<DbValue>& values,
                std::optional<JournalCursor> after) const;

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
                                std::optional<JournalCursor> after, std::string_view columns);

  // The next row (valid until the next call); Missing after the last.
  DbResult<DbRow> Next();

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
  DbStatus Step(Stream& s);
  std::vector<Stream> streams_;
  size_t taken_ = kNone;
};

// A stored outcome text as an outcome; one this program does not know is 不确定.
JournalOutcome OutcomeOf(const std::string& text);
// One row of kRowColumns.
JournalRow ReadRow(const DbRow& row);
// Reads up to `limit` rows, after skipping `skip`.
DbResult<std::vector<JournalRow>> Collect(Walker& walker, size_t skip, size_t limit);
// The rows of `keys`, in their order; an entry gone since is left out.
DbResult<std::vector<JournalRow>> RowsOf(Database& db, std::span<const JournalCursor> keys);

}  // namespace orvanta::journal_query

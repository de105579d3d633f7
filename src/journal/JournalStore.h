// JournalStore: the publish journal kept in the configuration database dat.db (tables 发布记录表
// and 发布记录回答表, with the search blocks of 发布记录检索表 kept in step; made by the schema
// steps in config/ConfigSchema.cpp; this class never creates them).
//
// Contract:
//   - Append writes a batch in one transaction: all of it or none of it.
//   - Rows come newest first: by time, then by id (the order of appending), both descending.
//     Page walks that order from a cursor (keyset: the cost does not grow with how far the
//     reader has scrolled); RowsAt answers "the rows at position N" for a window model, from
//     anchors it remembers every kAnchorStride rows of the last filter it was asked about, so a
//     jump costs a walk of the distance once and then at most kAnchorStride rows (a text filter
//     needs neither: its matches' keys are known, and each row is one lookup by id).
//   - Filters: a time range [from, to), a set of outcomes (empty: all), and a text matched as a
//     substring of the title, reason, configuration, account or offer ID, literally ('%' and
//     '_' are characters, not wildcards), ASCII letters without regard to case. No index finds
//     a substring: a text is searched in the packed copy of the texts (journal/JournalSearch.h)
//     in one pass over its time range, and its matches' keys are kept (16 bytes each) while the
//     filter and the journal stay the same, so the count, the pages and the positions that
//     follow read only their own rows.
//   - Every read tells a failure (no file, no journal table, disk error) from "nothing there":
//     reads answer with DbResult, writes with DbStatus. Entry of an unknown id is Missing.
//   - Day counts are per local day of a fixed UTC offset (China keeps no daylight saving):
//     successes are 成功 and 核对后成功; failures are 失败. 不确定 is kept apart and counted in
//     neither: such a submission is settled by a later entry of the same row (核对后成功 when the
//     offer list shows it, or the retry's own outcome), which the chart then counts once.
//
// The store holds one connection to dat.db for its life (so paging through a large journal
// keeps its pages cached) and waits up to the platform's busy timeout for the configuration
// store's writes; between operations it holds no lock on the file.
//
// Thread-safety: every public operation holds one mutex, so the writer's drain on a worker
// thread and the window's reads are serialised. Writes made to the file by other processes are
// seen (a text filter's kept matches too), but RowsAt's anchors only notice this store's own
// writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "journal/JournalTypes.h"
#include "platform/Database.h"
#include "platform/ThreadAnnotations.h"
#include "publish/JournalEntry.h"

namespace orvanta {

class JournalStore {
 public:
  static constexpr size_t kAnchorStride = 256;

  explicit JournalStore(std::string databasePath);
  JournalStore(const JournalStore&) = delete;
  JournalStore& operator=(const JournalStore&) = delete;

  DbStatus Append(std::span<const JournalEntry> entries);

  [[nodiscard]] DbResult<std::int64_t> Count(const JournalFilter& filter);
  // Up to `limit` rows after `after` (from the newest when nullopt). An empty page: nothing more.
  [[nodiscard]] DbResult<std::vector<JournalRow>> Page(const JournalFilter& filter,
                                                       std::optional<JournalCursor> after,
                                                       size_t limit);
  // Up to `limit` rows starting at 0-based `position` of the filtered order.
  [[nodiscard]] DbResult<std::vector<JournalRow>> RowsAt(const JournalFilter& filter,
                                                         std::int64_t position, size_t limit);
  // One row with its answer excerpt; Missing when there is no such id.
  [[nodiscard]] DbResult<JournalRow> Entry(std::int64_t id);

  // The newest entry with exactly this title (no answer excerpt); Missing when there is none.
  // One lookup in the title index, whatever the journal's size.
  [[nodiscard]] DbResult<JournalRow> LastOfTitle(std::string_view title);
  // Where the newest success (成功, 核对后成功) of this account with exactly this title stands in
  // the order; Missing when there is none. One walk of the title's entries in the title index
  // (ResendPlan.cpp).
  [[nodiscard]] DbResult<JournalCursor> LastSuccessOfTitle(std::string_view title,
                                                           std::string_view account);

  // `days` counts, one per local day from `fromDay` on (days without entries count zero).
  [[nodiscard]] DbResult<std::vector<JournalDayCount>> DailyCounts(std::int64_t fromDay, int days,
                                                                   int utcOffsetSeconds);

  // How many entries of `account` in [fromUtc, toUtc) are successes (成功, 核对后成功): the
  // daily cap's count. Reads the outcome index's range and the account of each success in it
  // (journal/JournalAccountCount.cpp).
  [[nodiscard]] DbResult<int> SuccessesOfAccount(std::string_view account, std::int64_t fromUtc,
                                                 std::int64_t toUtc);

  // The filtered rows, newest first, as CSV (tools/OfferCsv.h's rules: UTF-8 with BOM, CR LF,
  // quoted cells, formula guard) with a Chinese header. Times are written in the local time of
  // the offset. A stream that fails is a refusal with the seller's text.
  DbStatus ExportCsv(const JournalFilter& filter, std::ostream& out, int utcOffsetSeconds = 0);

  // Records what the live check found; a non-empty `offerId` (the listed offer an entry without
  // an ID was matched to) becomes the entry's 信息编号. Missing id: a failure (kRefused).
  DbStatus MarkLive(std::int64_t id, LiveState state, std::string_view offerId);
  // All of a check's marks in one transaction: all of them or, when one entry is gone (or its id
  // now names another entry), none.
  DbStatus MarkLive(std::span<const JournalLiveMark> marks);
  // Removes every entry and the log of the runs (journal/RunLog.h) in one transaction (the
  // seller's 清空).
  DbStatus Clear();

 private:
  struct Anchors {
    JournalFilter filter;
    std::uint64_t generation = 0;
    std::vector<JournalCursor> keys;  // keys[k]: the row at position (k + 1) * kAnchorStride - 1
  };

  // A text filter's matches, newest first, found once per filter and kept until the journal
  // changes (this store's writes, or another connection's commit).
  struct Matches {
    JournalFilter filter;
    std::uint64_t generation = 0;
    std::int64_t dataVersion = 0;
    std::vector<JournalCursor> keys;
  };

  DbResult<Database*> Connection() REQUIRES(mutex_);
  DbStatus EnsureSearchBlocks(Database& db) REQUIRES(mutex_);
  // The pointer is valid until the next call.
  DbResult<const std::vector<JournalCursor>*> TextMatches(Database& db, const JournalFilter& filter)
      REQUIRES(mutex_);

  const std::string path_;
  Mutex mutex_;
  std::optional<Database> db_ GUARDED_BY(mutex_);    // opened on first use
  std::uint64_t generation_ GUARDED_BY(mutex_) = 0;  // bumped by every write of this store
  Anchors anchors_ GUARDED_BY(mutex_);
  std::optional<Matches> matches_ GUARDED_BY(mutex_);
  bool searchRepaired_ GUARDED_BY(mutex_) = false;
};

}  // namespace orvanta

// RecentPublications: "did this account publish this title lately?", asked by a run before each
// row is posted, so a list that holds a title twice, or a list run again, never puts the same
// offer on the marketplace twice.
//
// Contract:
//   - LastSuccess finds the newest entry of `account` whose outcome is 成功 or 核对后成功 and
//     whose time is at or after `sinceUtc`, with the same title once blanks, tabs, CR, LF and
//     full-width spaces are trimmed from both ends of each (a title typed with a stray space is
//     the same offer to a buyer). Missing when there is none; a failure (no file, no index, disk
//     error) is never "none": the caller must not post on a failed read.
//   - One descent of the partial index 发布记录表_成功标题 (config/ConfigSchema.cpp) per call,
//     whatever the journal's size; the statement names the index, so a file without it fails
//     loudly instead of scanning.
//   - The connection is this object's own, read-only, opened on first use: the checks never
//     queue behind the journal window's reads or the writer's drain, and never write.
//
// Thread-safety: LastSuccess may be called from any thread; calls are serialised by a mutex.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Database.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta {

struct EarlierPublication {
  std::int64_t timeUtc = 0;  // seconds since 1970-01-01 UTC
  std::string offerId;       // empty when the entry names none

  bool operator==(const EarlierPublication&) const = default;
};

class RecentPublications {
 public:
  explicit RecentPublications(std::string databasePath);
  RecentPublications(const RecentPublications&) = delete;
  RecentPublications& operator=(const RecentPublications&) = delete;

  [[nodiscard]] DbResult<EarlierPublication> LastSuccess(std::string_view account,
                                                         std::string_view title,
                                                         std::int64_t sinceUtc);

 private:
  const std::string path_;
  Mutex mutex_;
  std::optional<Database> db_ GUARDED_BY(mutex_);  // opened on first use
};

// The row's status for a title found: "已跳过：30天内已发布（2027-01-02，123456）", the date in
// the local time of the offset; without an offer ID the date stands alone in the brackets.
[[nodiscard]] std::string RecentSkipStatus(int days, const EarlierPublication& earlier,
                                           int utcOffsetSeconds);

// The check a run's worker makes before it posts a title: the row's skip status when `account`
// published the title successfully in the last `days` days before `nowUtc`, "" when it may be
// posted; a failure when the journal could not be read. A title that is blank once trimmed is
// never a repeat (there is nothing to compare).
[[nodiscard]] DbResult<std::string> RecentSkipFor(RecentPublications& journal,
                                                  std::string_view account, std::string_view title,
                                                  int days, std::int64_t nowUtc,
                                                  int utcOffsetSeconds);

}  // namespace orvanta

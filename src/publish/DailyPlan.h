// The daily plan of a run: a cap on the successes of one account per calendar day (每日上限) and
// a start by itself at a time of day (定时开始).
//
// Days are the seller's local calendar days, keyed by the UTC second at which the day began
// (LocalDayStart): the journal's entry times are UTC seconds, so a day is one time range of it.
//
// DailySuccesses is the count the run keeps between journal reads. The journal is read once per
// account (the first start of the program, or a start under another account): from then on every
// success the run reports adds to the day it was taken on, so the count holds across runs without
// a query, and a day the tally has watched from its start begins at zero. A success reported
// while the journal is being read is not added: the read waits at the start of the run, before
// any row is taken, so there is nothing then that the read could miss or count twice.
//
// TimedStart says when the daily start is due: once per local day, within the minute the seller
// set; a program opened after that minute waits for the next day (a run starting hours late would
// surprise more than one that does not start).
//
// Thread-safety: DailySuccesses guards itself (Record comes from the workers); TimedStart and the
// free functions are plain values and pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta {

struct PublishHours;

inline constexpr std::int64_t kSecondsPerLocalDay = 86400;

inline constexpr char kStatusBadDailyCap[] = "每日上限必须是大于0的整数！";
inline constexpr char kStatusTimedStartInvalid[] =
    "定时开始的时间格式不正确，请按 08:00 的格式填写 00:00 至 23:59 之间的时间！";
// Shown while the run reads today's count from the journal at its start (briefly).
inline constexpr char kStatusReadingDailyCount[] = "正在读取今日已发布数量...";
// The journal could not be read: a cap that cannot count must not let the run go on blind.
inline constexpr char kStatusDailyCountFailed[] =
    "发布结束：无法从发布记录读取今日已发布数量，每日上限无法执行，请检查数据库后重试";
inline constexpr char kTimedStartRefusedPrefix[] = "定时开始未能开始：";

// The UTC second at which the clock's local day began.
[[nodiscard]] std::int64_t LocalDayStart(const Clock& clock);

// The time of day (minutes since midnight) at which a capped run goes on the next day: the start
// of the publish hours, or midnight when the hours are off or hold midnight (22:00-06:00).
[[nodiscard]] int CapResumeMinute(const std::optional<PublishHours>& hours);

// "今日已发布 N 条，已达上限，将于明天 HH:MM 继续".
[[nodiscard]] std::string DailyCapWaitText(int published, int resumeMinute);

class DailySuccesses {
 public:
  // Whether the count of `account` must be read from the journal first (another account, never
  // read, or a read that failed); a true answer marks the read as asked for and forgets the count
  // of any other account.
  [[nodiscard]] bool NeedsRead(const std::string& account);
  // The journal's count of `account` on `day`, read by the host.
  void Seed(const std::string& account, std::int64_t day, int count);
  // A read that failed: the count stays unknown.
  void SeedFailed(const std::string& account);
  // One success on `day` (the day its submission was taken on).
  void Record(std::int64_t day);
  // The count on `day`, or nullopt while it is not known (not read yet, or a day before the
  // read).
  [[nodiscard]] std::optional<int> Count(std::int64_t day) const;
  // A read is asked for and has not answered yet.
  [[nodiscard]] bool Reading() const;
  // The last read failed (and none was asked for since).
  [[nodiscard]] bool Failed() const;

 private:
  enum class State { kUnread, kReading, kKnown, kFailed };

  mutable Mutex mutex_;
  std::string account_ GUARDED_BY(mutex_);
  State state_ GUARDED_BY(mutex_) = State::kUnread;
  std::int64_t day_ GUARDED_BY(mutex_) = 0;  // the day `count_` is of
  int count_ GUARDED_BY(mutex_) = 0;
};

class TimedStart {
 public:
  // Whether the start is due now: on, a valid time, this minute, not yet fired today. A due
  // answer counts as fired (one start per day whatever became of it).
  [[nodiscard]] bool Due(bool on, const std::string& time, std::int64_t day,
                         std::chrono::seconds timeOfDay);

 private:
  std::optional<std::int64_t> firedDay_;
};

}  // namespace orvanta

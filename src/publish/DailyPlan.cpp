#include "publish/DailyPlan.h"

#include "publish/PublishHours.h"

namespace orvanta {

std::int64_t LocalDayStart(const Clock& clock) {
  const std::int64_t now =
      std::chrono::floor<std::chrono::seconds>(clock.WallNow().time_since_epoch()).count();
  return now - clock.LocalTimeOfDay().count();
}

int CapResumeMinute(const std::optional<PublishHours>& hours) {
  if (!hours || hours->Contains(std::chrono::seconds(0))) return 0;
  return hours->fromMinute;
}

std::string DailyCapWaitText(int published, int resumeMinute) {
  return "今日已发布 " + std::to_string(published) + " 条，已达上限，将于明天 " +
         FormatTimeOfDay(resumeMinute) + " 继续";
}

bool DailySuccesses::NeedsRead(const std::string& account) {
  MutexLock lock(mutex_);
  if (account == account_ && (state_ == State::kKnown || state_ == State::kReading)) return false;
  account_ = account;
  state_ = State::kReading;
  return true;
}

void DailySuccesses::Seed(const std::string& account, std::int64_t day, int count) {
  MutexLock lock(mutex_);
  if (account != account_ || state_ != State::kReading) return;  // a read overtaken by another
  state_ = State::kKnown;
  day_ = day;
  count_ = count;
}

void DailySuccesses::SeedFailed(const std::string& account) {
  MutexLock lock(mutex_);
  if (account == account_ && state_ == State::kReading) state_ = State::kFailed;
}

void DailySuccesses::Record(std::int64_t day) {
  MutexLock lock(mutex_);
  if (state_ != State::kKnown || day < day_) return;
  if (day > day_) {
    day_ = day;
    count_ = 0;
  }
  ++count_;
}

std::optional<int> DailySuccesses::Count(std::int64_t day) const {
  MutexLock lock(mutex_);
  if (state_ != State::kKnown || day < day_) return std::nullopt;
  return day == day_ ? count_ : 0;
}

bool DailySuccesses::Reading() const {
  MutexLock lock(mutex_);
  return state_ == State::kReading;
}

bool DailySuccesses::Failed() const {
  MutexLock lock(mutex_);
  return state_ == State::kFailed;
}

bool TimedStart::Due(bool on, const std::string& time, std::int64_t day,
                     std::chrono::seconds timeOfDay) {
  if (!on || firedDay_ == day) return false;
  const std::optional<int> minute = ParseTimeOfDay(time);
  if (!minute || timeOfDay.count() / 60 != *minute) return false;
  firedDay_ = day;
  return true;
}

}  // namespace orvanta

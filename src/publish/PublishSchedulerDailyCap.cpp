// The publishing run's daily cap (see DailyPlan): this account's successes today, read from the
// journal once and counted from the answers after, hold the run at the cap until the next day;
// the rest of the run is in PublishScheduler.cpp.
#include "publish/PublishScheduler.h"

namespace orvanta {

void PublishScheduler::ReadDailyCount() {
  const std::string account = host_.Account();
  if (!daily_.NeedsRead(account)) return;
  const std::int64_t day = LocalDayStart(*clock_);
  host_.CountSuccesses(account, day, day + kSecondsPerLocalDay,
                       [this, account, day](std::optional<int> count) {
                         if (count) {
                           daily_.Seed(account, day, *count);
                         } else {
                           daily_.SeedFailed(account);
                         }
                       });
}

std::string PublishScheduler::DailyCapWait(const RunSettings& settings) {
  // Every run waits for the read, capped or not, so no success of it is missed or counted twice.
  if (!settings.dailyCapOn) return daily_.Reading() ? kStatusReadingDailyCount : std::string();
  if (daily_.Failed()) {
    StopRun(kStatusDailyCountFailed);
    return {};
  }
  ReadDailyCount();  // another account logged in since the start: its own count
  const std::optional<int> today = daily_.Count(LocalDayStart(*clock_));
  if (!today) return kStatusReadingDailyCount;
  if (*today >= settings.dailyCap) {
    const std::optional<PublishHours> hours =
        settings.hoursOn ? hours_ : std::optional<PublishHours>();
    return DailyCapWaitText(*today, CapResumeMinute(hours));
  }
  if (*today + inFlight_ >= settings.dailyCap) {
    return std::string(kCountdownPrefix) + "等待发布结果...";
  }
  return {};
}

}  // namespace orvanta

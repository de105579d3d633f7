#include "publish/PublishScheduler.h"

#include "market/CapturedOfferPost.h"
#include "platform/Random.h"
#include "platform/TextUtil.h"
#include "publish/PublishTypes.h"
#include "publish/TitleSkip.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of throwing.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Each end is raised on its own: boxes of 8 and 20 give the bounds 20 and 30, boxes of 25 and 28
// give 25 and 30.
int DrawIntervalSeconds(const RunSettings& settings) {
  return RandomBetween(std::max(settings.intervalFrom, kLeastIntervalFromSeconds),
                       std::max(settings.intervalTo, kLeastIntervalToSeconds));
}

}  // namespace

std::string RunEndText(const std::string& text, const RunTally& tally) {
  const std::string counts = "成功 " + std::to_string(tally.succeeded) + "，失败 " +
                             std::to_string(tally.failed) + "，跳过 " +
                             std::to_string(tally.skipped);
  return text == kStatusRunEnded ? text + "：" + counts : text + "；" + counts;
}

PublishScheduler::PublishScheduler(TitleList& titles, PublishTypeList& types,
                                   CapturedOfferPost& captured, PublishRunHost& host,
                                   PeriodicTimer& timer, Clock& clock)
    : titles_(titles),
      types_(types),
      captured_(captured),
      host_(host),
      timer_(timer),
      clock_(&clock) {}

// period_ mirrors what the timer was told, because Tick returns it as its result.
void PublishScheduler::SetPeriod(int ms) {
  period_ = ms;
  timer_.SetPeriod(ms);
}

void PublishScheduler::StopRun(const std::string& statusText) {
  const bool wasRunning = running_;
  if (wasRunning) lastTally_ = Tally();
  elapsedTicks_ = 0;
  successCount_ = 0;
  SetPeriod(0);
  running_ = false;
  ++generation_;  // late answers of this run's workers no longer count
  inFlight_ = 0;
  {
    MutexLock lock(mutex_);
    retries_.clear();
  }
  currentRow_ = 0;
  endRow_ = 0;
  narrowSelection_ = false;
  onlyRows_.reset();
  skipped_ = 0;
  paused_ = PauseReason::kNone;
  pauseRequest_ = 0;
  {
    MutexLock lock(mutex_);
    answered_.clear();
    skippedRows_.clear();
    resumeRows_.clear();
  }
  host_.RunStateChanged(false);
  host_.ShowStatus(statusText);
  if (wasRunning) host_.RunEnded(statusText);
}

void PublishScheduler::EndRun(const std::string& text) {
  // The text is built before StopRun clears the answers and the skip count; afterwards the tally
  // would be all zeros.
  StopRun(running_ ? RunEndText(text, Tally()) : text);
}

RunTally PublishScheduler::Tally() const {
  RunTally tally;
  tally.skipped = skipped_;
  MutexLock lock(mutex_);
  tally.skipped += static_cast<int>(skippedRows_.size());
  for (const auto& [row, succeeded] : answered_) {
    ++(succeeded ? tally.succeeded : tally.failed);
  }
  return tally;
}

std::string PublishScheduler::StartRefusal(const RunSettings& settings) const {
  if (titles_.RowCount() == 0) return kStatusNoTitles;
  if (settings.countLimitOn && settings.countLimit <= 0) return kStatusBadCountLimit;
  // The boxes as the seller sees them; the least intervals raise both ends alike afterwards.
  if (settings.intervalTo < settings.intervalFrom) return kStatusIntervalReversed;
  if (settings.dailyCapOn && settings.dailyCap <= 0) return kStatusBadDailyCap;
  if (settings.hoursOn) return ParsePublishHours(settings.hoursFrom, settings.hoursTo).refusal;
  return {};
}

void PublishScheduler::StartRun() {
  if (running_ && paused_ != PauseReason::kNone) {
    Resume();
    return;
  }
  if (running_) {
    EndRun(kStatusRunEnded);
    return;
  }
  if (!host_.IsLoggedIn()) {
    StopRun(kStatusNeedLogin);
    host_.OpenLoginWindow();
    return;
  }
  if (types_.Current() == 0) {
    // Without a publish type there is nowhere to post and no success text to judge by.
    host_.ShowStatus(kStatusNoPublishType);
    return;
  }
  if (const std::string refusal = StartRefusal(host_.Settings()); !refusal.empty()) {
    host_.ShowStatus(refusal);
    return;
  }
  running_ = true;
  ReadDailyCount();
  host_.RunStateChanged(true);
  host_.FocusTitleList();
  const auto ranges = titles_.SelectedRanges();
  const long rowCount = static_cast<long>(titles_.RowCount());
  narrowSelection_ = false;
  if (ranges.empty()) {
    currentRow_ = 0;
    endRow_ = rowCount - 1;
  } else if (ranges.size() > 1 || ranges.front().first != ranges.front().second) {
    currentRow_ = static_cast<long>(ranges.front().first);
    endRow_ = static_cast<long>(ranges.back().second);
    narrowSelection_ = true;
  } else {
    currentRow_ = static_cast<long>(ranges.front().first);
    endRow_ = rowCount - 1;
  }
  onlyRows_.reset();
  if (!ranges.empty() && titles_.IsResendSelection()) {
    onlyRows_.emplace(ranges);
    endRow_ = static_cast<long>(ranges.back().second);
  }
  startRow_ = currentRow_;
  intervalSeconds_ = 0;
  elapsedTicks_ = 0;
  successCount_ = 0;
  inFlight_ = 0;
  lastTakenRow_ = -1;
  captureWaits_ = 0;
  skipped_ = 0;
  passBuilt_ = false;
  pass_.clear();
  passNext_ = 0;
  hours_.reset();
  paused_ = PauseReason::kNone;
  pauseRequest_ = 0;
  ++generation_;
  {
    MutexLock lock(mutex_);
    retries_.clear();
    answered_.clear();
    skippedRows_.clear();
    resumeRows_.clear();
  }
  SetPeriod(kStartPeriodMs);
}

bool PublishScheduler::HasRetryCandidate(const RunSettings& settings) const {
  MutexLock lock(mutex_);
  if (!resumeRows_.empty()) return true;
  for (const RetryEntry& e : retries_) {
    if (!e.inFlight && e.retries < settings.retriesPerTitle) return true;
  }
  return false;
}

PublishScheduler::Pick PublishScheduler::PickNext(const RunSettings& settings, size_t& row) {
  {
    MutexLock lock(mutex_);
    if (!resumeRows_.empty()) {
      row = resumeRows_.front();
      resumeRows_.pop_front();
      return Pick::kRow;
    }
    std::erase_if(retries_, [&](const RetryEntry& e) {
      return !e.inFlight && e.retries >= settings.retriesPerTitle;
    });
    for (RetryEntry& e : retries_) {
      if (e.inFlight) continue;
      ++e.retries;
      e.inFlight = true;
      row = e.row;
      return Pick::kRetry;
    }
  }
  if (onlyRows_) currentRow_ = onlyRows_->NextFrom(currentRow_, endRow_ + 1);
  if (currentRow_ <= endRow_) {
    row = static_cast<size_t>(currentRow_++);
    return Pick::kRow;
  }
  if (passBuilt_ && passNext_ < pass_.size()) {
    row = pass_[passNext_++];
    return Pick::kRow;
  }
  return Pick::kNothingYet;
}

std::optional<NextRow> PublishScheduler::PeekNext(const RunSettings& settings) const {
  const size_t rowCount = titles_.RowCount();
  if (rowCount == 0) return std::nullopt;
  if (!running_) {
    // As StartRun sets its range up.
    const auto ranges = titles_.SelectedRanges();
    if (ranges.empty()) return NextRow{0, rowCount - 1};
    if (ranges.size() > 1 || ranges.front().first != ranges.front().second) {
      return NextRow{ranges.front().first, ranges.back().second};
    }
    return NextRow{ranges.front().first, rowCount - 1};
  }
  {
    // As PickNext: spent entries would leave the table before the first candidate is taken.
    MutexLock lock(mutex_);
    if (!resumeRows_.empty()) return NextRow{resumeRows_.front(), resumeRows_.front()};
    for (const RetryEntry& e : retries_) {
      if (!e.inFlight && e.retries < settings.retriesPerTitle) return NextRow{e.row, e.row};
    }
  }
  const long current = onlyRows_ ? onlyRows_->NextFrom(currentRow_, endRow_ + 1) : currentRow_;
  if (current <= endRow_) {
    return NextRow{static_cast<size_t>(current), static_cast<size_t>(endRow_)};
  }
  if (passBuilt_ && passNext_ < pass_.size()) return NextRow{pass_[passNext_], pass_[passNext_]};
  return std::nullopt;
}

std::vector<size_t> PublishScheduler::FailedRowsOfRange() const {
  std::vector<size_t> rows;
  if (endRow_ < startRow_) return rows;
  titles_.ForEachRow(
      static_cast<size_t>(startRow_), static_cast<size_t>(endRow_) + 1,
      [&](size_t index, long, std::string_view, std::string_view, std::string_view status) {
        if (onlyRows_ && !onlyRows_->Contains(index)) return;
        if (StartsWith(status, kStatusFailedPrefix)) rows.push_back(index);
      });
  return rows;
}

void PublishScheduler::Complete(const RunSettings& settings) {
  EndRun(kStatusRunEnded);
  if (settings.shutDownWhenDone) RunShutDown();
}

void PublishScheduler::RunShutDown() {
  // Already idle when Complete calls this; the timed shut-down arrives with the run still active,
  // and it has to end before the host saves and powers off.
  if (running_) EndRun(kStatusRunEnded);
  host_.ShutDownMachine();
}

bool PublishScheduler::TimedShutDownDue(const RunSettings& settings) const {
  const auto parts = SplitText(settings.shutDownTime, ":");
  if (parts.size() < 2) return false;
  const long minute = static_cast<long>(clock_->LocalTimeOfDay().count() / 60);
  return ToIntOrZero(parts[0]) == minute / 60 && ToIntOrZero(parts[1]) == minute % 60;
}

std::string PublishScheduler::HoursWait(const RunSettings& settings) {
  if (!settings.hoursOn) return {};
  if (auto parsed = ParsePublishHours(settings.hoursFrom, settings.hoursTo).hours) {
    hours_ = parsed;
  }
  if (!hours_ || hours_->Contains(clock_->LocalTimeOfDay())) return {};
  return HoursWaitText(*hours_);
}

// The title is part of the key, so a row that now holds another title no longer matches. The
// separator keeps row 1 with title "2x" apart from row 12 with title "x".
std::string PublishScheduler::UncertainKey(size_t row, const std::string& title) const {
  return std::to_string(row) + '\x1f' + title;
}

bool PublishScheduler::IsUncertain(size_t row, const std::string& title) const {
  MutexLock lock(mutex_);
  return uncertain_.count(UncertainKey(row, title)) > 0;
}

// A tick, in the order its steps may end it: a pause asked for by an answer, the run's end, the
// countdown (or the publish hours' wait), the publication that is due, the count limit and the
// timed shut-down.
int PublishScheduler::Tick() {
  if (!running_) {
    SetPeriod(0);
    return 0;
  }
  const RunSettings settings = host_.Settings();
  TakePauseRequest(settings);
  if (paused_ != PauseReason::kNone) return PausedTick();
  // A re-sent selection (rows picked from the journal) walks only its own rows.
  if (onlyRows_) currentRow_ = onlyRows_->NextFrom(currentRow_, endRow_ + 1);
  if (RunDone(settings)) {
    Complete(settings);
    return 0;
  }
  const bool due = ShowCountdown(settings);
  if (!running_) return 0;  // the daily cap could not count
  if (due && elapsedTicks_ > intervalSeconds_) {
    if (const std::optional<int> period = PublishDue(settings)) return *period;
  }
  ++elapsedTicks_;
  return LimitsReached(settings) ? 0 : period_;
}

bool PublishScheduler::RunDone(const RunSettings& settings) {
  // The range is done: what remains are retries, answers still awaited (they may call for a
  // retry, and the end counts them) and the failure pass.
  if (currentRow_ <= endRow_ || inFlight_ > 0 || HasRetryCandidate(settings)) return false;
  if (settings.failureLoop && !passBuilt_) {
    pass_ = FailedRowsOfRange();
    passNext_ = 0;
    passBuilt_ = true;
  }
  return !settings.failureLoop || passNext_ >= pass_.size();
}

bool PublishScheduler::ShowCountdown(const RunSettings& settings) {
  std::string hoursWait = HoursWait(settings);
  if (std::string capWait = DailyCapWait(settings); !capWait.empty()) hoursWait = capWait;
  if (!running_) return false;
  if (hoursWait.empty()) {
    host_.ShowStatus(kCountdownPrefix + std::to_string(intervalSeconds_ - elapsedTicks_));
    return true;
  }
  host_.ShowStatus(hoursWait);
  SetPeriod(kCountPeriodMs);
  // Held at "due" so a run that resumes after hours of waiting shows -1, not -30000.
  elapsedTicks_ = std::min(elapsedTicks_, intervalSeconds_);
  return false;
}

std::optional<int> PublishScheduler::AwaitOfferForm() {
  const bool formShown = host_.PrimeOfferForm();
  if (!captured_.Empty()) return std::nullopt;
  // The form was just asked to submit itself, or the browser is still on its way to it (a start
  // right after the login): its body is the template of every offer, so the first offer waits
  // for it. Nothing after the bounded wait: there is nothing to post.
  if (captureWaits_ >= kCaptureWaitTicks) {
    StopRun(kStatusNoOfferForm);
    return 0;
  }
  ++captureWaits_;
  host_.ShowStatus(std::string(kCountdownPrefix) +
                   (formShown ? "正在获取发布表单..." : "等待浏览器打开发布表单..."));
  SetPeriod(kCaptureWaitPeriodMs);
  return period_;
}

std::optional<int> PublishScheduler::PublishDue(const RunSettings& settings) {
  if (const std::optional<int> waiting = AwaitOfferForm()) return waiting;
  if (narrowSelection_) {
    narrowSelection_ = false;
    titles_.DeselectAllTitles();
    titles_.SetSelected(static_cast<size_t>(startRow_), true);
    titles_.SetSelected(static_cast<size_t>(endRow_), true);
  }
  elapsedTicks_ = 0;
  SetPeriod(0);
  host_.ShowStatus(std::string(kCountdownPrefix) + "正在发布...");
  host_.FocusTitleList();
  const int type = types_.Current();
  if (type == 0) {
    StopRun(kStatusNoPublishType);
    return 0;
  }
  size_t row = 0;
  const Pick pick = PickNext(settings, row);
  if (pick == Pick::kNothingYet) {
    // Nothing to take until the workers' answers are in.
    host_.ShowStatus(std::string(kCountdownPrefix) + "等待发布结果...");
    elapsedTicks_ = intervalSeconds_ + 1;
    SetPeriod(kCountPeriodMs);
    return period_;
  }
  TakeRow(settings, type, row, pick);
  return std::nullopt;
}

void PublishScheduler::TakeRow(const RunSettings& settings, int type, size_t row, Pick pick) {
  if (lastTakenRow_ >= 0) titles_.SetSelected(static_cast<size_t>(lastTakenRow_), false);
  titles_.SetSelected(row, true);
  lastTakenRow_ = static_cast<long>(row);
  titles_.SetPublishType(row, types_.Field(type, "发布类型标题"));
  const std::optional<TitleRow> taken = titles_.Row(row);
  const std::string status = taken ? taken->status : std::string();
  if (!taken || status == kStatusSuccess || status == kStatusPublishing) {
    if (taken && pick != Pick::kRetry) ++skipped_;
    host_.ShowStatus(std::string(kCountdownPrefix) + "已发成功...");
    elapsedTicks_ = intervalSeconds_ + 1;
    SetPeriod(kSkipPeriodMs);
    ReleaseRetry(row, status == kStatusSuccess);
    return;
  }
  if (const std::string skip = TitleSkipStatus(taken->title); !skip.empty()) {
    titles_.SetStatus(row, skip);
    if (pick != Pick::kRetry) ++skipped_;
    host_.ShowStatus(skip);
    elapsedTicks_ = intervalSeconds_ + 1;
    SetPeriod(kSkipPeriodMs);
    ReleaseRetry(row, true);  // nothing to retry: the title itself is at fault
    return;
  }
  PublishJob job;
  job.typeIndex = type;
  job.row = row;
  job.title = taken->title;
  job.checkOfferListFirst = IsUncertain(row, job.title);
  job.generation = generation_;
  job.compositionSeed = NextCompositionSeed();
  job.day = LocalDayStart(*clock_);
  ++inFlight_;
  if (!host_.StartWorker(job) && !host_.StartWorker(job)) {
    --inFlight_;
    ReleaseRetry(row, false);
  }
  intervalSeconds_ = DrawIntervalSeconds(settings);
  SetPeriod(kCountPeriodMs);
}

bool PublishScheduler::LimitsReached(const RunSettings& settings) {
  if (settings.countLimitOn && successCount_ >= settings.countLimit) {
    EndRun(kStatusRunEnded);
    return true;
  }
  if (settings.timedShutDownOn && TimedShutDownDue(settings)) {
    RunShutDown();
    return true;
  }
  return false;
}

void PublishScheduler::ReleaseRetry(size_t row, bool published) {
  MutexLock lock(mutex_);
  if (published) {
    std::erase_if(retries_, [row](const RetryEntry& e) { return e.row == row; });
    return;
  }
  for (RetryEntry& e : retries_) {
    if (e.row == row) e.inFlight = false;
  }
}

void PublishScheduler::ReportResult(const PublishJob& job, PublishOutcome outcome) {
  const bool current = job.generation == generation_;
  MutexLock lock(mutex_);
  const std::string key = UncertainKey(job.row, job.title);
  if (outcome == PublishOutcome::kUncertain) {
    uncertain_.insert(key);
  } else {
    uncertain_.erase(key);
  }
  if (outcome == PublishOutcome::kSuccess) daily_.Record(job.day);  // a late answer counts too
  if (!current) return;
  --inFlight_;
  if (outcome == PublishOutcome::kSignInLost || outcome == PublishOutcome::kVerification) {
    // Not the offer's failure: its row goes out again as it was, once the pause is over.
    auto retry = std::find_if(retries_.begin(), retries_.end(),
                              [&](const RetryEntry& e) { return e.row == job.row; });
    if (retry != retries_.end()) {
      retry->inFlight = false;
      if (retry->retries > 0) --retry->retries;
    } else if (std::find(resumeRows_.begin(), resumeRows_.end(), job.row) == resumeRows_.end()) {
      resumeRows_.push_back(job.row);
    }
    const PauseReason reason = outcome == PublishOutcome::kSignInLost ? PauseReason::kSignIn
                                                                       : PauseReason::kVerification;
    int none = 0;
    pauseRequest_.compare_exchange_strong(none, static_cast<int>(reason));
    return;
  }
  if (outcome == PublishOutcome::kSkipped) {
    // Nothing was posted and nothing is to retry; a row that failed before and is skipped now
    // (the same title went out from another row meanwhile) counts once, as skipped.
    answered_.erase(job.row);
    skippedRows_.insert(job.row);
    std::erase_if(retries_, [&](const RetryEntry& e) { return e.row == job.row; });
    return;
  }
  if (outcome != PublishOutcome::kUncertain) backoff_.OnOrdinaryAnswer();
  answered_[job.row] = outcome == PublishOutcome::kSuccess;
  auto entry = std::find_if(retries_.begin(), retries_.end(),
                            [&](const RetryEntry& e) { return e.row == job.row; });
  if (outcome == PublishOutcome::kSuccess) {
    ++successCount_;
    if (entry != retries_.end()) retries_.erase(entry);
  } else if (entry != retries_.end()) {
    entry->inFlight = false;
  } else if (!passBuilt_) {
    retries_.push_back({job.row, 0, false});
  }
}

void PublishScheduler::TakeNextSoon(const PublishJob& job) {
  if (!running_ || job.generation != generation_ || paused_ != PauseReason::kNone) return;
  // Only while the tick counts down; a tick waiting for the form or stopped keeps its period.
  if (period_ != kCountPeriodMs) return;
  elapsedTicks_ = intervalSeconds_ + 1;
  SetPeriod(kSkipPeriodMs);
}

std::vector<std::pair<size_t, int>> PublishScheduler::RetryTable() const {
  MutexLock lock(mutex_);
  std::vector<std::pair<size_t, int>> table;
  for (const RetryEntry& e : retries_) table.emplace_back(e.row, e.retries);
  return table;
}

}  // namespace orvanta

// `PublishScheduler`: the timed publishing run. A run walks a range of title-list rows, one
// publication per row, waiting a random number of seconds between publications, and hands each
// publication to a worker (PublishWorker). It shows the countdown, stops after a number of
// successes, retries failed rows, can make one more pass over the failed rows, and can power the
// machine off when the run completes or at a set time.
//
// The scheduler owns no thread and no timer: the window's timer `时钟1` calls Tick(), whose
// result (also handed to the PeriodicTimer seam) is the next period in ms, 0 meaning off: 30
// right after a start, 1000 while counting down, 100 after a skipped row, 0 when idle. Tests
// drive it with a fake timer and a fake clock. Every tick does O(1) work in the list size (one
// row read, one selection change); only the start and the failure pass look at a whole range.
//
// A start that cannot run says why and starts nothing: logged out (the login window opens), no
// publish type, an empty title list, a ticked "发布数量" that is not a positive number, an
// interval whose end is below its start, publish hours that are on but not two valid, different
// times of day (see PublishHours).
//
// Publish hours: outside them the run takes no row and shows HoursWaitText ("不在发布时段，将于
// 08:00 继续") on 1 s ticks; the interval's countdown goes on unseen meanwhile, so the first
// publication after the wait keeps the interval from the one before it, and one due during the
// wait goes out on the first tick inside. Ends, the count limit and the timed shut-down still
// apply while waiting. The hours are read on every tick like the other settings; a text made
// invalid during a run leaves the run on its last valid hours.
//
// The first publication waits (bounded) for the offer form to submit itself: its captured body
// is the template of every offer. Without it the run stops with kStatusNoOfferForm and no row
// is touched. The interval is drawn from the boxes' values raised to the least values below.
//
// A run that ends (EndRun: the range done, the count reached, the stop and refresh buttons, a
// shut-down) says what it did: "发布结束：成功 N，失败 M，跳过 K", counted per row of this run (a
// row retried and finally published counts once, as a success; a row that read "发布成功" or
// "正在发布" when the run reached it is skipped, and so is a row whose title TitleSkipStatus
// refuses: it gets that status and is not posted; so is a row its worker skips because the
// account published the title lately, PublishOutcome::kSkipped). The range's end waits for the
// answers still awaited, so the last rows are in the count.
//
// Retries: a row whose publication fails enters the retry table (when the retry setting is above
// 0); the tick takes the table's first entry while its retries are below the setting; an entry
// leaves on success or when its retries are spent. A row whose publication may have reached the
// marketplace (sent, no complete answer) is looked up on the offer list before it is posted
// again (the worker does that; see PublishJob::checkOfferListFirst).
//
// Pause (see RunPause): an answer that is the sign-in page or a verification page pauses the
// run at the next tick: no row is taken, the paused row is the first one taken again (its retry
// count as it was, never in the failure pass, not counted in the tally). A sign-in pause stops
// the timer until StartRun ("继续发布"), which asks for the login first. A verification pause
// counts its cool-down down on 1 s ticks, then posts one trial offer; StartRun ends it early.
//
// Daily cap (see DailyPlan): with 每日上限 on, the run takes no row while this account's
// successes today (read from the journal at the first start, then counted as the answers come)
// and the publications awaiting their answer reach the cap, and shows DailyCapWaitText on 1 s
// ticks until the next local day, where the publish hours take over; the interval is held as in
// the hours. 发布数量 still counts this run's successes alone.
//
// Thread-safety: StartRun, StopRun and Tick run on the GUI thread (the host's calls come back on
// it). ReportResult is called by the workers, from any thread. Counters are atomics; the retry
// table, the answered rows and the uncertain rows are guarded by a mutex.
#pragma once

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Clock.h"
#include "platform/ThreadAnnotations.h"
#include "publish/DailyPlan.h"
#include "publish/OnlyRows.h"
#include "publish/PublishHours.h"
#include "publish/PublishWorker.h"
#include "publish/RunPause.h"
#include "publish/RunSettings.h"
#include "publish/RunStatusTexts.h"

namespace orvanta {

class CapturedOfferPost;
class PublishTypeList;
class TitleList;

// The timer `时钟1`: SetPeriod(0) stops it.
class PeriodicTimer {
 public:
  virtual ~PeriodicTimer() = default;
  virtual void SetPeriod(int ms) = 0;
};

// What the run needs from the window and the system. Called on the GUI thread.
class PublishRunHost {
 public:
  virtual ~PublishRunHost() = default;
  [[nodiscard]] virtual RunSettings Settings() = 0;
  [[nodiscard]] virtual bool IsLoggedIn() = 0;
  // Status bar part 2.
  virtual void ShowStatus(const std::string& text) = 0;
  // Buttons: "开始发布" off and "停止发布" on while running; the list's import, delete and
  // other-operations buttons off while running.
  virtual void RunStateChanged(bool running) = 0;
  // The login window, modal (a start while logged out).
  virtual void OpenLoginWindow() = 0;
  virtual void FocusTitleList() = 0;
  // Primes the offer form in `互联网浏览器2` (marker texts; clicks the publish link while nothing
  // is captured). Returns whether the browser shows the offer form.
  virtual bool PrimeOfferForm() = 0;
  // Starts the worker on a thread of its own; false when the thread could not start.
  [[nodiscard]] virtual bool StartWorker(const PublishJob& job) = 0;
  // `ShutDownMachine` after the run was stopped: save, then power off once the save has written.
  virtual void ShutDownMachine() = 0;
  // The run paused (`coolDown` is zero for a sign-in pause).
  virtual void RunPaused(PauseReason /*reason*/, std::chrono::seconds /*coolDown*/) {}
  // The run goes on after a pause; `afterCoolDown`: by itself, to post its trial offer.
  virtual void RunResumed(bool /*afterCoolDown*/) {}
  // An active run ended; `statusText` as shown.
  virtual void RunEnded(const std::string& /*statusText*/) {}
  // The account logged in now: the daily cap counts its successes.
  [[nodiscard]] virtual std::string Account() { return {}; }
  // How many of `account`'s submissions in [fromUtc, toUtc) succeeded, read from the journal off
  // the GUI thread; `done` runs on the GUI thread, with nullopt when the journal could not be
  // read. Without a journal there is nothing to count.
  virtual void CountSuccesses(const std::string& /*account*/, std::int64_t /*fromUtc*/,
                              std::int64_t /*toUtc*/,
                              std::function<void(std::optional<int>)> done) {
    done(0);
  }
};

// The row the run takes next, as PeekNext sees it: `row`, or, when that row reads "发布成功" or
// "正在发布" (the run skips such rows), the first row after it up to `lastRow` that does not.
struct NextRow {
  size_t row = 0;
  size_t lastRow = 0;
};

// What a run did so far, one count per row.
struct RunTally {
  int succeeded = 0;
  int failed = 0;
  int skipped = 0;
};

// The end text of a run: "发布结束：成功 N，失败 M，跳过 K" for the plain end; a specific end
// text keeps its words and gets the counts after "；".
[[nodiscard]] std::string RunEndText(const std::string& text, const RunTally& tally);

class PublishScheduler {
 public:
  // How many ticks the run waits for the offer form's capture before the first publication;
  // still nothing captured then, the run stops before it has touched a row.
  static constexpr int kCaptureWaitTicks = 20;
  static constexpr int kCaptureWaitPeriodMs = 500;
  // The tick's periods: right after a start, while counting down, after a skipped row.
  static constexpr int kStartPeriodMs = 30;
  static constexpr int kCountPeriodMs = 1000;
  static constexpr int kSkipPeriodMs = 100;

  PublishScheduler(TitleList& titles, PublishTypeList& types, CapturedOfferPost& captured,
                   PublishRunHost& host, PeriodicTimer& timer, Clock& clock);
  PublishScheduler(const PublishScheduler&) = delete;
  PublishScheduler& operator=(const PublishScheduler&) = delete;

  // `StartRun`: the click on "开始发布".
  void StartRun();
  // `StopRun`: ends the run (no-op on the counters' meaning when none runs) and shows the text
  // as given (for stops that are not the run's own end: a save, a missing form).
  void StopRun(const std::string& statusText = kStatusRunEnded);
  // Ends the run and shows RunEndText of `text` and the run's tally; idle, `text` alone.
  void EndRun(const std::string& text = kStatusRunEnded);
  // `PublishTick`: returns the next period (0 = off).
  int Tick();
  // A worker's outcome. Any thread.
  void ReportResult(const PublishJob& job, PublishOutcome outcome);
  // The worker of `job` skipped its row without posting (after ReportResult, on the GUI thread):
  // the next row is taken on the next short tick instead of after the interval, as for the
  // rows the tick itself skips. No-op for another run's job or while paused.
  void TakeNextSoon(const PublishJob& job);

  [[nodiscard]] bool Running() const { return running_.load(); }
  // Why the active run is paused (kNone while it publishes or when idle). GUI thread.
  [[nodiscard]] PauseReason Paused() const { return paused_; }
  // Ends a pause, as "继续发布" does once logged in; no-op when not paused.
  void Resume();
  // The clock of cool-downs and times of day from now on (window tests pass a fake one).
  void SetClock(Clock& clock) { clock_ = &clock; }
  [[nodiscard]] Clock& RunClock() const { return *clock_; }
  [[nodiscard]] int SuccessCount() const { return successCount_.load(); }
  [[nodiscard]] long CurrentRow() const { return currentRow_; }
  [[nodiscard]] long EndRow() const { return endRow_; }
  [[nodiscard]] int IntervalSeconds() const { return intervalSeconds_; }
  // Publications of the active run still awaiting their answer (0 when idle).
  [[nodiscard]] int InFlight() const { return inFlight_.load(); }
  // The active run's counts (all 0 when idle).
  [[nodiscard]] RunTally Tally() const;
  // The counts of the last run that ended, as its end found them.
  [[nodiscard]] RunTally LastTally() const { return lastTally_; }
  // The row the next publication would take, without taking it (nothing of the run changes):
  // while a run is active, the retry table's first candidate, else the range's next row, else
  // the failure pass's next row; while idle, the first row a start would take over the current
  // selection. None when there is nothing to take (an empty list; a run that waits for answers).
  [[nodiscard]] std::optional<NextRow> PeekNext(const RunSettings& settings) const;
  // Entries (row, retries done) of the retry table, in order.
  [[nodiscard]] std::vector<std::pair<size_t, int>> RetryTable() const;
  // This account's successes today as the run counts them (nullopt until the journal is read).
  [[nodiscard]] std::optional<int> SuccessesToday() const {
    return daily_.Count(LocalDayStart(*clock_));
  }

 private:
  struct RetryEntry {
    size_t row;
    int retries;
    bool inFlight;
  };
  enum class Pick { kRow, kRetry, kNothingYet };

  void SetPeriod(int ms);
  // The reason a start is refused, or empty.
  [[nodiscard]] std::string StartRefusal(const RunSettings& settings) const;
  [[nodiscard]] bool HasRetryCandidate(const RunSettings& settings) const;
  // A taken retry entry whose publication did not start: it may be taken again, or leaves the
  // table when its row reads "发布成功".
  void ReleaseRetry(size_t row, bool published);
  // The next row to publish, or why there is none.
  Pick PickNext(const RunSettings& settings, size_t& row);
  // Rows of the run's range whose status reads "发布失败…" (the failure pass).
  std::vector<size_t> FailedRowsOfRange() const;
  void Complete(const RunSettings& settings);
  void RunShutDown();
  [[nodiscard]] bool TimedShutDownDue(const RunSettings& settings) const;
  // The text to show while the hours hold the run back, or empty when it may publish.
  [[nodiscard]] std::string HoursWait(const RunSettings& settings);
  [[nodiscard]] std::string UncertainKey(size_t row, const std::string& title) const;
  [[nodiscard]] bool IsUncertain(size_t row, const std::string& title) const;
  void EnterPause(PauseReason reason, const RunSettings& settings);
  // The tick while paused.
  int PausedTick();
  // The tick's steps (Tick). A pause a worker's answer asked for begins.
  void TakePauseRequest(const RunSettings& settings);
  // True when the range, the retries, the answers awaited and the failure pass are all done;
  // builds the failure pass the first time the rest is.
  [[nodiscard]] bool RunDone(const RunSettings& settings);
  // The countdown, or the publish hours' wait; false while the hours hold the run back.
  bool ShowCountdown(const RunSettings& settings);
  // The bounded wait for the offer form's capture: the period to return while waiting (0 once
  // the run stopped for want of it), nullopt once captured.
  [[nodiscard]] std::optional<int> AwaitOfferForm();
  // The publication that is due: the period to return when the tick ends here, else nullopt.
  [[nodiscard]] std::optional<int> PublishDue(const RunSettings& settings);
  // Takes `row`: skips it (published, being published, a refused title) or starts its worker.
  void TakeRow(const RunSettings& settings, int type, size_t row, Pick pick);
  // Ends the run at the count limit or the timed shut-down; true when it did.
  bool LimitsReached(const RunSettings& settings);
  void EndPause(bool afterCoolDown);
  // Asks the host for the account's count today when the run does not know it yet.
  void ReadDailyCount();
  // The text to show while the daily cap holds the run back (or its count is being read), or
  // empty. Ends the run when the cap is on and the journal could not be read.
  [[nodiscard]] std::string DailyCapWait(const RunSettings& settings);

  TitleList& titles_;
  PublishTypeList& types_;
  CapturedOfferPost& captured_;
  PublishRunHost& host_;
  PeriodicTimer& timer_;
  Clock* clock_;

  // GUI thread only.
  long currentRow_ = 0;
  long endRow_ = 0;
  long startRow_ = 0;
  int intervalSeconds_ = 0;
  int elapsedTicks_ = 0;
  int period_ = 0;
  long lastTakenRow_ = -1;
  int captureWaits_ = 0;
  int skipped_ = 0;
  // The start's narrowing of the selection to the range's first and last rows waits for the
  // first row taken, so a run that stops before then leaves the selection as the seller made it.
  bool narrowSelection_ = false;
  RunTally lastTally_;
  std::optional<OnlyRows> onlyRows_;   // a selection the journal sent again: these rows alone
  std::optional<PublishHours> hours_;  // the run's last valid hours
  std::atomic<bool> passBuilt_{false};  // read by ReportResult
  std::vector<size_t> pass_;
  size_t passNext_ = 0;
  PauseReason paused_ = PauseReason::kNone;
  Clock::TimePoint coolDownEnd_{};

  std::atomic<bool> running_{false};
  std::atomic<int> successCount_{0};
  std::atomic<int> inFlight_{0};
  std::atomic<unsigned long long> generation_{0};
  // A worker's answer asked for a pause (PauseReason as int); the tick takes it.
  std::atomic<int> pauseRequest_{0};

  mutable Mutex mutex_;
  std::deque<RetryEntry> retries_ GUARDED_BY(mutex_);
  std::unordered_set<std::string> uncertain_ GUARDED_BY(mutex_);  // kept across runs
  // Each answered row of the active run and whether its last answer was a success.
  std::unordered_map<size_t, bool> answered_ GUARDED_BY(mutex_);
  // Rows of the active run its workers skipped (published lately), apart from answered_.
  std::unordered_set<size_t> skippedRows_ GUARDED_BY(mutex_);
  // Rows whose publication paused the run, taken again first.
  std::deque<size_t> resumeRows_ GUARDED_BY(mutex_);
  VerificationBackoff backoff_ GUARDED_BY(mutex_);  // kept across runs
  DailySuccesses daily_;  // kept across runs; guards itself
};

}  // namespace orvanta

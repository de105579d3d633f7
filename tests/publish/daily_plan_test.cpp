// The daily plan through the real scheduler: a cap on this account's successes per local day,
// counted from a real journal across runs and restarts, and the start by itself at a time of day.
// A fake clock drives days in milliseconds of test time.
#include "publish/DailyPlan.h"

#include <map>
#include <memory>

#include "journal/JournalStore.h"
#include "publish/run_fixture.h"
#include "support/TempDir.h"

namespace orvanta::publish_test {
namespace {

constexpr char kAccount[] = "shop_seller01";

class PlanRun : public Run {
 protected:
  PlanRun() {
    if (!testing::BuildDemoDatabase(dir.Path())) std::abort();
    journal = std::make_unique<JournalStore>(dir.File("dat.db"));
    settings.intervalFrom = settings.intervalTo = 30;
  }

  std::int64_t WallSeconds() const {
    return std::chrono::floor<std::chrono::seconds>(clock.WallNow().time_since_epoch()).count();
  }
  void Journal(JournalOutcome outcome, std::int64_t timeUtc, const std::string& account = kAccount) {
    JournalEntry e;
    e.timeUtc = timeUtc;
    e.account = account;
    e.title = "t";
    e.outcome = outcome;
    ASSERT_TRUE(journal->Append(std::span(&e, 1)));
  }

  // The program left open: the run's ticks at its timer's period, and while no timer runs the
  // timed start's check every second (a run already going is left alone, as the window does).
  void Live(std::chrono::seconds span) {
    const long long end = NowMs() + span.count() * 1000;
    while (NowMs() < end) {
      clock.Advance(std::chrono::milliseconds(timer.period > 0 ? timer.period : 1000));
      if (timer.period > 0) scheduler.Tick();
      if (timedStart.Due(settings.timedStartOn, settings.timedStart, LocalDayStart(clock),
                         clock.LocalTimeOfDay()) &&
          !scheduler.Running()) {
        scheduler.StartRun();
      }
    }
  }
  // Posts per local day (days counted from the first day of the test).
  std::map<long long, int> PostsPerDay() const {
    std::map<long long, int> perDay;
    for (const long long ms : postedAtWallS) ++perDay[(ms - firstDay) / 86400];
    return perDay;
  }
  bool Seen(const std::string& text) const {
    return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
  }

  // PublishRunHost: the account and the journal's count, as the window's run gives them.
  std::string Account() override { return kAccount; }
  void CountSuccesses(const std::string& account, std::int64_t fromUtc, std::int64_t toUtc,
                      std::function<void(std::optional<int>)> done) override {
    ++reads;
    if (deferRead) {
      pendingRead = [this, account, fromUtc, toUtc, done] {
        done(journal->SuccessesOfAccount(account, fromUtc, toUtc).Value());
      };
      return;
    }
    DbResult<int> n = journal->SuccessesOfAccount(account, fromUtc, toUtc);
    done(n.HasValue() ? std::optional<int>(*n) : std::nullopt);
  }
  bool StartWorker(const PublishJob& job) override {
    const std::int64_t at = WallSeconds();
    const bool ok = Run::StartWorker(job);
    const bool succeeded = titles.Row(job.row)->status == "发布成功";
    Journal(succeeded ? JournalOutcome::kSucceeded : JournalOutcome::kFailed, at);
    if (succeeded) postedAtWallS.push_back(at);
    return ok;
  }

  testing::TempDir dir;
  std::unique_ptr<JournalStore> journal;
  TimedStart timedStart;
  std::vector<long long> postedAtWallS;
  long long firstDay = 0;
  int reads = 0;
  bool deferRead = false;
  std::function<void()> pendingRead;
};

TEST_F(PlanRun, LeftOpenForThreeDaysItPublishesTheCapEachDayInsideTheHoursAndNothingElse) {
  AddRows(20);
  clock.SetLocalTime(7, 0);
  firstDay = LocalDayStart(clock);
  settings.hoursOn = true;
  settings.hoursFrom = "08:00";
  settings.hoursTo = "22:00";
  settings.dailyCapOn = true;
  settings.dailyCap = 3;
  settings.timedStartOn = true;
  settings.timedStart = "09:00";

  Live(std::chrono::hours(72));

  EXPECT_EQ(PostsPerDay(), (std::map<long long, int>{{0, 3}, {1, 3}, {2, 3}}));
  for (const long long at : postedAtWallS) {
    const long long timeOfDay = (at - firstDay) % 86400;
    EXPECT_GE(timeOfDay, 8 * 3600) << "posted outside the hours";
    EXPECT_LT(timeOfDay, 22 * 3600) << "posted outside the hours";
  }
  // The first day begins at the timed start; the later ones where the hours open.
  EXPECT_EQ((postedAtWallS.front() - firstDay) / 60, 9 * 60);
  EXPECT_EQ((postedAtWallS[3] - firstDay - 86400) / 60, 8 * 60);
  // One run carried on: the timed starts of the later days left it alone, and each row went
  // out once, in order.
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(std::count(runState.begin(), runState.end(), true), 1);
  EXPECT_TRUE(scheduler.Running());
  EXPECT_TRUE(Seen("今日已发布 3 条，已达上限，将于明天 08:00 继续"));
  EXPECT_TRUE(Seen("不在发布时段，将于 08:00 继续"));  // after midnight, before the hours
  EXPECT_EQ(reads, 1);  // the journal is read once; the run counts from there
  EXPECT_EQ(scheduler.SuccessesToday(), 0);  // 07:00 of the fourth day: a new count
}

TEST_F(PlanRun, ARestartInTheMiddleOfTheDayGoesOnFromTheJournalsCountOfThisAccountToday) {
  AddRows(10);
  clock.SetLocalTime(12, 0);
  const std::int64_t today = LocalDayStart(clock);
  // What the journal holds from before the restart: only this account's successes of today
  // count, 核对后成功 among them.
  Journal(JournalOutcome::kSucceeded, today + 9 * 3600);
  Journal(JournalOutcome::kConfirmedOnList, today + 10 * 3600);
  Journal(JournalOutcome::kFailed, today + 10 * 3600);
  Journal(JournalOutcome::kUncertain, today + 10 * 3600);
  Journal(JournalOutcome::kSucceeded, today + 11 * 3600, "another_shop");
  Journal(JournalOutcome::kSucceeded, today - 1);  // yesterday, its last second
  settings.dailyCapOn = true;
  settings.dailyCap = 4;

  scheduler.StartRun();
  Live(std::chrono::hours(1));
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(statuses.back(), "今日已发布 4 条，已达上限，将于明天 00:00 继续");

  // The program closes and opens again the same day: a new run of a new scheduler stops at once.
  PublishScheduler restarted(titles, types, captured, *this, timer, clock);
  scheduler.StopRun();
  restarted.StartRun();
  for (int i = 0; i < 120 && timer.period > 0; ++i) {
    clock.Advance(std::chrono::milliseconds(timer.period));
    restarted.Tick();
  }
  EXPECT_EQ(started.size(), 2u);
  EXPECT_EQ(statuses.back(), "今日已发布 4 条，已达上限，将于明天 00:00 继续");
  EXPECT_EQ(restarted.SuccessesToday(), 4);
  EXPECT_EQ(restarted.SuccessCount(), 0);  // 发布数量 counts this run alone
}

TEST_F(PlanRun, ADayThatChangesDuringAPauseStartsTheNewDaysCountAfterIt) {
  AddRows(6);
  clock.SetLocalTime(23, 50);
  settings.dailyCapOn = true;
  settings.dailyCap = 2;
  settings.coolDown = std::chrono::minutes(30);
  outcomes[1] = {PublishOutcome::kVerification};

  scheduler.StartRun();
  Live(std::chrono::minutes(5));
  ASSERT_EQ(scheduler.Paused(), PauseReason::kVerification);
  EXPECT_EQ(scheduler.SuccessesToday(), 1);

  Live(std::chrono::hours(1));  // the cool-down ends after midnight
  EXPECT_EQ(scheduler.Paused(), PauseReason::kNone);
  // The paused row went out again on the new day and counts there, with one more after it.
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 1, 2}));
  EXPECT_EQ(scheduler.SuccessesToday(), 2);
  EXPECT_EQ(statuses.back(), "今日已发布 2 条，已达上限，将于明天 00:00 继续");
}

TEST_F(PlanRun, TheCapCountsAnswersStillAwaitedAndNoRowGoesOutBeforeTheJournalIsRead) {
  AddRows(4);
  clock.SetLocalTime(10, 0);
  settings.dailyCapOn = true;
  settings.dailyCap = 1;
  deferRead = true;
  holdAnswers = true;

  scheduler.StartRun();
  Live(std::chrono::minutes(2));
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(statuses.back(), kStatusReadingDailyCount);

  pendingRead();
  Live(std::chrono::minutes(5));
  // One publication awaits its answer: a second would pass the cap if it succeeded.
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0}));
  EXPECT_EQ(statuses.back(), std::string(kCountdownPrefix) + "等待发布结果...");

  scheduler.ReportResult(started[0].job, PublishOutcome::kFailed);  // not a success: go on
  Live(std::chrono::minutes(1));
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1}));
}

TEST_F(PlanRun, ACapThatCannotCountEndsTheRunAndABadCapRefusesTheStart) {
  AddRows(3);
  settings.dailyCapOn = true;
  settings.dailyCap = 0;
  scheduler.StartRun();
  EXPECT_FALSE(scheduler.Running());
  EXPECT_EQ(statuses.back(), kStatusBadDailyCap);

  settings.dailyCap = 5;
  journal = std::make_unique<JournalStore>(dir.File("no-such.db"));
  scheduler.StartRun();
  Live(10s);
  EXPECT_FALSE(scheduler.Running());
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(statuses.back(), kStatusDailyCountFailed);
}

TEST(TimedStart, IsDueOnceADayWithinItsMinute) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  TimedStart start;
  const std::int64_t day = 1'800'000'000;
  struct Step {
    bool on;
    const char* time;
    std::int64_t day;
    seconds at;
    bool due;
  } steps[] = {
      {true, "09:00", day, minutes(8 * 60 + 59), false},
      {true, "09:00", day, minutes(9 * 60), true},
      {true, "09:00", day, minutes(9 * 60) + seconds(30), false},  // fired already today
      {true, "09:00", day + 86400, minutes(9 * 60 + 1), false},   // the minute has passed
      {false, "09:00", day + 2 * 86400, minutes(9 * 60), false},
      {true, "9：00", day + 3 * 86400, minutes(9 * 60) + seconds(59), true},
      {true, "25:00", day + 4 * 86400, minutes(9 * 60), false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.time) + " at " + std::to_string(s.at.count()));
    EXPECT_EQ(start.Due(s.on, s.time, s.day, s.at), s.due);
  }
}

TEST(DailyPlan, ACappedRunGoesOnAtTheHoursStartOrAtMidnight) {
  EXPECT_EQ(CapResumeMinute(std::nullopt), 0);
  EXPECT_EQ(CapResumeMinute(ParsePublishHours("08:30", "22:00").hours), 8 * 60 + 30);
  EXPECT_EQ(CapResumeMinute(ParsePublishHours("22:00", "06:00").hours), 0);  // holds midnight
  EXPECT_EQ(DailyCapWaitText(50, 8 * 60), "今日已发布 50 条，已达上限，将于明天 08:00 继续");
}

}  // namespace
}  // namespace orvanta::publish_test

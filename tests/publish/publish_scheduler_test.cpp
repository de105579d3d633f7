// The timed run driven by a fake timer and a fake clock (run_fixture.h).
#include <algorithm>
#include <climits>

#include "publish/run_fixture.h"

namespace orvanta::publish_test {
namespace {

// Checks which rows a publishing run takes, when it takes them and how it ends. A test fills the
// title list and the settings and calls StartRun, which can refuse them; Drive then advances the
// fake clock and ticks the scheduler. started records the jobs with their times, and statuses the
// texts shown. outcomes scripts a row's answers in order, while holdAnswers keeps them back until
// the test calls ReportResult itself.
TEST_F(Run, TwoSelectedRowsBoundTheRangeAndTheRunEndsRightAfterTheLast) {
  AddRows(10);
  titles.SetSelected(3, true);
  titles.SetSelected(7, true);
  scheduler.StartRun();
  EXPECT_EQ(timer.period, 30);
  Drive();
  // The two selected rows are only the ends of the range; rows 4 to 6 were not selected and are
  // published too.
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{3, 4, 5, 6, 7}));
  EXPECT_FALSE(scheduler.Running());
  EXPECT_EQ(statuses.back(), "发布结束：成功 5，失败 0，跳过 0");
  EXPECT_EQ(runState, (std::vector<bool>{true, false}));
  // Ended on the next (1 s) tick after row 7 was taken, not after another interval.
  EXPECT_LE(NowMs() - started.back().atMs, 1000);
  EXPECT_EQ(titles.Row(5)->publishType, "供应信息");
  EXPECT_EQ(titles.Row(2)->status, "");
  // The first publication comes on the second 30 ms tick.
  EXPECT_EQ(started.front().atMs, 60);
}

TEST_F(Run, PublishedRowsAreSkippedWithinOneShortTick) {
  AddRows(5);
  titles.SetStatus(1, "发布成功");
  settings.intervalFrom = settings.intervalTo = 30;
  scheduler.StartRun();
  Drive();
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 2, 3, 4}));
  // Passing over row 1 costs one short tick of 100 ms on top of the 31 s, not a second interval.
  EXPECT_EQ(started[1].atMs - started[0].atMs, 31'000 + 100);
  EXPECT_EQ(started[2].atMs - started[1].atMs, 31'000);
}

// Such a title would be posted as "&#128512;" and reported a success: it is never posted, the
// row says why, the end counts it as skipped, and the next row keeps its pace.
TEST_F(Run, ATitleGbkCannotCarryIsSkippedWithTheCharacterNamed) {
  AddRows(3);
  titles.AppendTitle("表情😀标题");
  titles.AppendTitle("生僻㐀字");
  AddRows(1);
  settings.intervalFrom = settings.intervalTo = 30;
  scheduler.StartRun();
  Drive();
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 2, 5}));
  EXPECT_EQ(titles.Row(3)->status, "已跳过：标题含GBK无法表示的字符“😀”");
  EXPECT_EQ(titles.Row(4)->status, "已跳过：标题含GBK无法表示的字符“㐀”");
  EXPECT_EQ(started[3].atMs - started[2].atMs, 31'000 + 2 * 100);
  EXPECT_EQ(statuses.back(), "发布结束：成功 4，失败 0，跳过 2");
}

// A row its worker skips (the account published the title lately) was never posted: the next row
// goes out on a short tick, not after another interval; a row that failed and is skipped on its
// retry counts once, as skipped, and is not retried again.
TEST_F(Run, ARowItsWorkerSkipsCountsAsSkippedAndTheNextRowFollowsAtOnce) {
  AddRows(4);
  settings.intervalFrom = settings.intervalTo = 30;
  settings.retriesPerTitle = 2;
  outcomes[1] = {PublishOutcome::kSkipped};
  outcomes[2] = {PublishOutcome::kFailed, PublishOutcome::kSkipped};
  scheduler.StartRun();
  size_t heard = 0;
  while (timer.period > 0) {
    clock.Advance(std::chrono::milliseconds(timer.period));
    scheduler.Tick();
    // As the window's run does: the worker's end comes back to the GUI thread after the tick.
    for (; heard < started.size(); ++heard) {
      if (started[heard].outcome == PublishOutcome::kSkipped)
        scheduler.TakeNextSoon(started[heard].job);
    }
  }
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 2, 2, 3}));
  EXPECT_EQ(started[1].atMs - started[0].atMs, 31'000);
  EXPECT_EQ(started[2].atMs - started[1].atMs, 100);
  EXPECT_EQ(started[3].atMs - started[2].atMs, 31'000);
  EXPECT_EQ(started[4].atMs - started[3].atMs, 100);
  EXPECT_EQ(statuses.back(), "发布结束：成功 2，失败 0，跳过 2");
  EXPECT_TRUE(scheduler.RetryTable().empty());
}

TEST_F(Run, IntervalOf30GivesPublications31SecondsApartWithTheCountdown) {
  AddRows(2);
  settings.intervalFrom = settings.intervalTo = 30;
  scheduler.StartRun();
  Drive();
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1].atMs - started[0].atMs, 31'000);
  std::vector<std::string> countdown;
  const std::string prefix = "预计下次发布时间倒计时为：";
  bool between = false;
  // Collects the countdown between the first two publications: it begins after the first
  // publishing text and stops at the second.
  for (const std::string& s : statuses) {
    if (s == prefix + "正在发布...") {
      if (between) break;
      between = true;
    } else if (between && s.rfind(prefix, 0) == 0) {
      countdown.push_back(s.substr(prefix.size()));
    }
  }
  std::vector<std::string> want;
  // 29 down to -1 makes 31 values, one for each second of the gap, which is why an interval of 30
  // gives 31,000 ms.
  for (int i = 29; i >= -1; --i) want.push_back(std::to_string(i));
  EXPECT_EQ(countdown, want);
}

TEST_F(Run, CountLimitEndsTheRunAfterTheSecondSuccess) {
  AddRows(6);
  settings.countLimitOn = true;
  settings.countLimit = 2;
  scheduler.StartRun();
  Drive();
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1}));
  EXPECT_FALSE(scheduler.Running());
  // Row 2 was never taken: the limit ends the run before the next row is touched.
  EXPECT_EQ(titles.Row(2)->status, "");
}

TEST_F(Run, TimedShutDownAtTheChosenMinuteOnlyDuringARun) {
  // One hour with two digits and one with a single digit; the fixture lives through both passes,
  // so the records are cleared by hand.
  for (const char* time : {"22:30", "1:00"}) {
    SCOPED_TRACE(time);
    shutDownAtMs.clear();
    started.clear();
    titles.Clear();
    // Far more rows than ten seconds can use, so the run cannot finish before the chosen minute.
    AddRows(1000);
    // Local time 10 s before the chosen minute.
    const bool one = std::string(time) == "1:00";
    clock.SetLocalTime(one ? 0 : 22, one ? 59 : 29, 50);
    settings.timedShutDownOn = true;
    settings.shutDownTime = time;
    scheduler.StartRun();
    Drive();
    ASSERT_EQ(shutDownAtMs.size(), 1u);
    // Counted from the first publication, 60 ms after the start, so about 9.9 s; the bounds leave
    // room for the ticks.
    const long long wait = shutDownAtMs[0] - started.front().atMs;
    EXPECT_GE(wait, 9'000);
    EXPECT_LE(wait, 11'000);
    EXPECT_FALSE(scheduler.Running());
  }
  // Idle: the timer is off, nothing ticks, nothing shuts down.
  EXPECT_EQ(timer.period, 0);
}

TEST_F(Run, AStartThatCannotRunSaysWhyAndStartsNothing) {
  struct Case {
    const char* name;
    int rows;
    bool countLimitOn;
    int countLimit;
    int from, to;
    const char* refusal;  // nullptr: the run starts
  } cases[] = {
      {"empty title list", 0, false, 8, 20, 30, "标题列表为空，请先导入或添加标题！"},
      {"count limit not a number", 3, true, 0, 20, 30, "发布数量必须是大于0的整数！"},
      {"count limit negative", 3, true, -2, 20, 30, "发布数量必须是大于0的整数！"},
      {"interval end below its start", 3, false, 8, 50, 30, "发布间隔的结束值不能小于起始值！"},
      {"interval 45-31", 3, false, 8, 45, 31, "发布间隔的结束值不能小于起始值！"},
      {"count limit unticked", 3, false, 0, 20, 30, nullptr},
      {"interval of one value", 3, true, 1, 30, 30, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    titles.Clear();
    AddRows(c.rows);
    if (c.rows > 1) titles.SetSelected(1, true);
    statuses.clear();
    runState.clear();
    settings.countLimitOn = c.countLimitOn;
    settings.countLimit = c.countLimit;
    settings.intervalFrom = c.from;
    settings.intervalTo = c.to;
    scheduler.StartRun();
    if (!c.refusal) {
      EXPECT_TRUE(scheduler.Running());
      scheduler.StopRun();
      continue;
    }
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), c.refusal);
    EXPECT_FALSE(scheduler.Running());
    // A refused start leaves no trace: no run state is announced, the timer stays off, a tick does
    // nothing and the rows keep their empty cells.
    EXPECT_TRUE(runState.empty());
    EXPECT_EQ(timer.period, 0);
    EXPECT_EQ(scheduler.Tick(), 0);
    for (size_t i = 0; i < titles.RowCount(); ++i) {
      EXPECT_EQ(titles.Row(i)->publishType, "");
      EXPECT_EQ(titles.Row(i)->status, "");
    }
    if (c.rows > 1) {
      EXPECT_EQ(titles.SelectedRows(), (std::vector<size_t>{1}));
    }
  }
  EXPECT_TRUE(started.empty());
}

TEST_F(Run, TheEndSaysHowManyRowsSucceededFailedAndWereSkipped) {
  AddRows(7);
  titles.SetStatus(3, "发布成功");
  titles.SetStatus(4, "正在发布");
  titles.SetStatus(6, "发布失败[原因]:未知！");  // an earlier run's failure is published again
  settings.retriesPerTitle = 1;
  outcomes[1] = {PublishOutcome::kFailed, PublishOutcome::kSuccess};  // counts as one success
  outcomes[2] = {PublishOutcome::kFailed, PublishOutcome::kUncertain};
  outcomes[5] = {PublishOutcome::kUncertain, PublishOutcome::kFailed};
  scheduler.StartRun();
  Drive();
  // Retries come right after their row, one per title here. Rows 0, 1 and 6 end as successes, 2
  // and 5 as failures, and rows 3 and 4 are passed over, which gives 3, 2 and 2; a row counts by
  // its last answer, not by its attempts.
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 1, 2, 2, 5, 5, 6}));
  EXPECT_EQ(statuses.back(), "发布结束：成功 3，失败 2，跳过 2");

  // Other ends keep their words and get the counts after them; a stop before any answer counts
  // nothing yet, and a stop while idle says only what it was asked to.
  titles.ClearStatuses();
  holdAnswers = true;
  scheduler.StartRun();
  // Two ticks of 30 ms bring the first publication out, so the stop comes while its answer is
  // open.
  clock.Advance(30ms);
  scheduler.Tick();
  clock.Advance(30ms);
  scheduler.Tick();
  scheduler.EndRun("发布结束,原因：刷新网页");
  EXPECT_EQ(statuses.back(), "发布结束,原因：刷新网页；成功 0，失败 0，跳过 0");
  // The run is already over, so this time no counts are added.
  scheduler.EndRun("发布结束,原因：刷新网页");
  EXPECT_EQ(statuses.back(), "发布结束,原因：刷新网页");
}

TEST_F(Run, TheEndWaitsForTheLastAnswerAndCountsIt) {
  AddRows(2);
  outcomes[1] = {PublishOutcome::kFailed};
  holdAnswers = true;
  scheduler.StartRun();
  // 120 s is long enough for both rows; the run then stays open, as the answers are still held
  // back.
  Drive(120s);
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1}));
  EXPECT_TRUE(scheduler.Running());
  EXPECT_EQ(statuses.back(), "预计下次发布时间倒计时为：等待发布结果...");
  scheduler.ReportResult(started[0].job, PublishOutcome::kSuccess);
  scheduler.ReportResult(started[1].job, PublishOutcome::kFailed);
  Drive();
  EXPECT_FALSE(scheduler.Running());
  EXPECT_EQ(statuses.back(), "发布结束：成功 1，失败 1，跳过 0");
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1}));
}

TEST_F(Run, StartRefusedWhenLoggedOutOrWithoutPublishType) {
  AddRows(3);
  titles.SetSelected(1, true);
  loggedIn = false;
  scheduler.StartRun();
  EXPECT_EQ(statuses.back(), "发布信息，需要登录！");
  EXPECT_EQ(loginWindows, 1);
  EXPECT_FALSE(scheduler.Running());
  EXPECT_EQ(timer.period, 0);

  loggedIn = true;
  // Logged in but with no publish type left, so the start gets past the login check to this
  // refusal.
  types.Clear();
  scheduler.StartRun();
  EXPECT_EQ(statuses.back(), "请先选择发布类型！");
  EXPECT_FALSE(scheduler.Running());
  EXPECT_EQ(timer.period, 0);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(titles.Row(i)->publishType, "");
    EXPECT_EQ(titles.Row(i)->status, "");
  }
  EXPECT_TRUE(titles.IsSelected(1));
}

TEST_F(Run, FailedRowsAreRetriedUpToTheSettingAndRetriesOfUncertainRowsCheckTheListFirst) {
  AddRows(4);
  settings.retriesPerTitle = 2;
  // With two retries row 1 gets three attempts and uses up these three answers; row 2 needs one
  // retry.
  outcomes[1] = {PublishOutcome::kUncertain, PublishOutcome::kFailed, PublishOutcome::kFailed};
  outcomes[2] = {PublishOutcome::kFailed, PublishOutcome::kSuccess};
  scheduler.StartRun();
  Drive();
  // A failed row's retries come first, at the run's own pace.
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 1, 1, 2, 2, 3}));
  // The flag follows the answer just before, not the row's whole history: the third attempt comes
  // after a plain failure and drops it again.
  EXPECT_FALSE(started[1].job.checkOfferListFirst);
  EXPECT_TRUE(started[2].job.checkOfferListFirst);   // the first answer never came
  EXPECT_FALSE(started[3].job.checkOfferListFirst);  // the lookup said it is not there
  EXPECT_TRUE(scheduler.RetryTable().empty());
  EXPECT_EQ(titles.Row(1)->status, "发布失败[原因]:未知！");
  EXPECT_EQ(titles.Row(2)->status, "发布成功");
}

TEST_F(Run, FailureLoopTriesEachFailedRowOnceMoreThenShutsDown) {
  AddRows(5);
  titles.SetStatus(4, "发布成功");
  settings.failureLoop = true;
  settings.shutDownWhenDone = true;
  outcomes[1] = {PublishOutcome::kFailed, PublishOutcome::kFailed};
  outcomes[3] = {PublishOutcome::kFailed, PublishOutcome::kSuccess};
  scheduler.StartRun();
  Drive();
  // The first pass takes rows 0 to 3 and skips row 4, already published. The second pass takes
  // just the two failed rows, and row 1 is not tried again after failing twice.
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 2, 3, 1, 3}));
  EXPECT_EQ(shutDownAtMs.size(), 1u);
  EXPECT_GE(shutDownAtMs[0], started.back().atMs);
  EXPECT_EQ(titles.Row(3)->status, "发布成功");
}

TEST_F(Run, TheRangeEndWaitsForAnswersWhenTheyMayNeedARetry) {
  AddRows(2);
  settings.retriesPerTitle = 1;
  outcomes[1] = {PublishOutcome::kFailed, PublishOutcome::kSuccess};
  holdAnswers = true;
  scheduler.StartRun();
  Drive(120s);
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1}));
  EXPECT_TRUE(scheduler.Running());
  EXPECT_EQ(statuses.back(), "预计下次发布时间倒计时为：等待发布结果...");
  // Released before the reports, so the retry they lead to gets its answer without the test's
  // help.
  holdAnswers = false;
  scheduler.ReportResult(started[0].job, PublishOutcome::kSuccess);
  scheduler.ReportResult(started[1].job, PublishOutcome::kFailed);
  Drive();
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 1}));
  EXPECT_FALSE(scheduler.Running());
}

TEST_F(Run, FirstPublicationWaitsForTheCapturedForm) {
  AddRows(1);
  captured.Set("");
  formShown = true;
  scheduler.StartRun();
  for (int i = 0; i < 5; ++i) {
    // The period is read on each round because the scheduler changes it during a run.
    clock.Advance(std::chrono::milliseconds(timer.period));
    scheduler.Tick();
  }
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(statuses.back(), "预计下次发布时间倒计时为：正在获取发布表单...");
  captured.Set("subject=a&");
  Drive();
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0}));
}

TEST_F(Run, WithoutACapturedFormTheRunStopsAndNoRowIsTouched) {
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "the form never submits" : "the browser never shows the form");
    titles.Clear();
    AddRows(5);
    // An earlier failure, which must still stand after the run gives up.
    titles.SetStatus(2, "发布失败[原因]:未知！");
    titles.SetSelected(1, true);
    titles.SetSelected(3, true);
    captured.Set("");
    formShown = shown;
    statuses.clear();
    const long long start = NowMs();
    scheduler.StartRun();
    Drive();
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(scheduler.Running());
    EXPECT_EQ(timer.period, 0);
    EXPECT_EQ(statuses.back(), kStatusNoOfferForm);
    // The wait is bounded: the form had its ten seconds.
    EXPECT_LE(NowMs() - start, 11'000);
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(titles.Row(i)->publishType, "") << i;
      EXPECT_EQ(titles.Row(i)->status, i == 2 ? "发布失败[原因]:未知！" : "") << i;
    }
    EXPECT_EQ(titles.SelectedRows(), (std::vector<size_t>{1, 3}));
  }
  // The retries and the failure pass never get a row either.
  settings.retriesPerTitle = 2;
  // captured is still empty from the loop, and row 2 still carries its failure, so there is a row
  // this pass could take.
  settings.failureLoop = true;
  scheduler.StartRun();
  Drive();
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(statuses.back(), kStatusNoOfferForm);
}

TEST_F(Run, TheRunWaitsAtLeastTheLeastIntervalWhateverTheBoxesHold) {
  struct Case {
    int from, to;
    long long leastMs, mostMs;  // between two publications
  } cases[] = {
      {8, 20, 21'000, 31'000},  // the shipped configuration
      {0, 0, 21'000, 31'000},   {-5, 3, 21'000, 31'000},
      {31, 45, 32'000, 46'000}, {30, 30, 31'000, 31'000},
  };
  // Each gap is the drawn interval plus one second. 8-20 and 0-0 act like 20-30, so their gaps lie
  // between 21 and 31 s; 31-45 and 30-30 are used as they stand.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
    titles.Clear();
    AddRows(40);
    started.clear();
    settings.intervalFrom = c.from;
    settings.intervalTo = c.to;
    scheduler.StartRun();
    // Forty rows have 39 gaps; at 46 s each that is 1,794 s, well within this limit.
    Drive(7200s);
    ASSERT_EQ(started.size(), 40u);
    long long least = LLONG_MAX, most = 0;
    for (size_t i = 1; i < started.size(); ++i) {
      least = std::min(least, started[i].atMs - started[i - 1].atMs);
      most = std::max(most, started[i].atMs - started[i - 1].atMs);
    }
    EXPECT_GE(least, c.leastMs);
    EXPECT_LE(most, c.mostMs);
  }
}

TEST_F(Run, TheStopButtonEndsTheRunWithItsCountsAndLateAnswersDoNotCount) {
  AddRows(3);
  holdAnswers = true;
  scheduler.StartRun();
  clock.Advance(30ms);
  scheduler.Tick();
  clock.Advance(30ms);
  scheduler.Tick();
  ASSERT_EQ(started.size(), 1u);
  scheduler.EndRun();
  // Row 0 is out but unanswered, so it counts neither as success nor as failure.
  EXPECT_EQ(statuses.back(), "发布结束：成功 0，失败 0，跳过 0");
  EXPECT_EQ(timer.period, 0);
  // The answer reaches a run that has ended; it is not added to the count.
  scheduler.ReportResult(started[0].job, PublishOutcome::kSuccess);
  EXPECT_EQ(scheduler.SuccessCount(), 0);
  EXPECT_EQ(scheduler.Tick(), 0);
}

}  // namespace
}  // namespace orvanta::publish_test

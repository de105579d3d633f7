// The run's pause on the marketplace's sign-in page and its back-off after a verification page,
// driven by the fake timer and clock of the run fixture.
#include <gtest/gtest.h>

#include "publish/RunPause.h"
#include "run_fixture.h"

namespace orvanta::publish_test {
namespace {

class Pause : public Run {
 protected:
  void RunPaused(PauseReason reason, std::chrono::seconds coolDown) override {
    pauses.emplace_back(reason, coolDown);
  }
  void RunResumed(bool afterCoolDown) override { resumes.push_back(afterCoolDown); }
  std::string Status(size_t row) const { return titles.Row(row)->status; }

  std::vector<std::pair<PauseReason, std::chrono::seconds>> pauses;
  std::vector<bool> resumes;
};

TEST_F(Pause, ALostLoginPausesAtOnceAndTheSameRowGoesOnAfterTheLogin) {
  AddRows(10);
  settings.retriesPerTitle = 2;
  settings.failureLoop = true;
  outcomes[3] = {PublishOutcome::kSignInLost};
  scheduler.StartRun();
  Drive(24h);

  // Nothing after the row whose answer was the sign-in page; the run is paused, not ended.
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_TRUE(scheduler.Running());
  EXPECT_EQ(scheduler.Paused(), PauseReason::kSignIn);
  EXPECT_EQ(timer.period, 0);
  EXPECT_EQ(statuses.back(), kStatusPausedSignIn);
  EXPECT_EQ(Status(3), kRowPausedSignIn);
  EXPECT_TRUE(scheduler.RetryTable().empty());
  EXPECT_EQ(scheduler.Tally().failed, 0);
  ASSERT_EQ(pauses.size(), 1u);
  EXPECT_EQ(pauses[0].first, PauseReason::kSignIn);

  // 继续发布 while still logged out asks for the login and posts nothing.
  loggedIn = false;
  scheduler.StartRun();
  EXPECT_EQ(loginWindows, 1);
  EXPECT_EQ(scheduler.Paused(), PauseReason::kSignIn);
  Drive(1h);
  EXPECT_EQ(started.size(), 4u);

  loggedIn = true;
  scheduler.StartRun();
  EXPECT_EQ(resumes, std::vector<bool>{false});
  Drive(24h);
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9}));
  for (size_t row = 0; row < 10; ++row) EXPECT_EQ(Status(row), "发布成功") << row;
  EXPECT_FALSE(scheduler.Running());
  EXPECT_EQ(statuses.back(), "发布结束：成功 10，失败 0，跳过 0");
}

TEST_F(Pause, APausedRetryKeepsItsRetryCount) {
  AddRows(2);
  settings.retriesPerTitle = 1;
  outcomes[0] = {PublishOutcome::kFailed, PublishOutcome::kSignInLost, PublishOutcome::kSuccess};
  scheduler.StartRun();
  Drive(24h);
  ASSERT_EQ(scheduler.Paused(), PauseReason::kSignIn);
  EXPECT_EQ(scheduler.RetryTable(), (std::vector<std::pair<size_t, int>>{{0, 0}}));

  scheduler.StartRun();
  Drive(24h);
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 0, 0, 1}));
  EXPECT_EQ(Status(0), "发布成功");
  EXPECT_EQ(statuses.back(), "发布结束：成功 2，失败 0，跳过 0");
}

TEST_F(Pause, AVerificationCoolsDownDoublesAndAnOrdinaryAnswerEndsTheBackoff) {
  AddRows(5);
  settings.coolDown = std::chrono::minutes(30);
  outcomes[1] = {PublishOutcome::kVerification, PublishOutcome::kVerification};
  outcomes[2] = {PublishOutcome::kVerification};
  scheduler.StartRun();
  Drive(48h);

  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 1, 1, 2, 2, 3, 4}));
  EXPECT_EQ(Status(1), "发布成功");
  EXPECT_EQ(statuses.back(), "发布结束：成功 5，失败 0，跳过 0");
  // 30 min, doubled once before the ordinary answer; after it the back-off starts over.
  ASSERT_EQ(pauses.size(), 3u);
  EXPECT_EQ(pauses[0].second, std::chrono::minutes(30));
  EXPECT_EQ(pauses[1].second, std::chrono::minutes(60));
  EXPECT_EQ(pauses[2].second, std::chrono::minutes(30));
  EXPECT_EQ(resumes, (std::vector<bool>{true, true, true}));
  // Each trial follows its cool-down, not the interval.
  EXPECT_GE(started[2].atMs - started[1].atMs, 30 * 60 * 1000);
  EXPECT_LT(started[2].atMs - started[1].atMs, 31 * 60 * 1000);
  EXPECT_GE(started[3].atMs - started[2].atMs, 60 * 60 * 1000);
  bool countdownShown = false;
  for (const std::string& s : statuses) {
    countdownShown |= s == VerificationPauseText(std::chrono::minutes(59));
  }
  EXPECT_TRUE(countdownShown);
}

TEST_F(Pause, ContinueEndsACoolDownEarly) {
  AddRows(3);
  outcomes[0] = {PublishOutcome::kVerification};
  scheduler.StartRun();
  Drive(10min);
  ASSERT_EQ(scheduler.Paused(), PauseReason::kVerification);
  scheduler.StartRun();
  EXPECT_EQ(resumes, std::vector<bool>{false});
  Drive(2h);
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 0, 1, 2}));
  EXPECT_LT(started[1].atMs - started[0].atMs, 11 * 60 * 1000);
}

TEST(VerificationBackoff, DoublesUpToSixHoursAndStartsOverAfterAnOrdinaryAnswer) {
  using std::chrono::minutes;
  VerificationBackoff backoff;
  std::vector<std::chrono::seconds> waits;
  for (int i = 0; i < 7; ++i) waits.push_back(backoff.OnVerification(minutes(30)));
  EXPECT_EQ(waits, (std::vector<std::chrono::seconds>{minutes(30), minutes(60), minutes(120),
                                                      minutes(240), minutes(360), minutes(360),
                                                      minutes(360)}));
  backoff.OnOrdinaryAnswer();
  EXPECT_EQ(backoff.OnVerification(minutes(30)), minutes(30));
  VerificationBackoff fresh;
  EXPECT_EQ(fresh.OnVerification(minutes(0)), minutes(1));
  EXPECT_EQ(fresh.OnVerification(minutes(24 * 60)), minutes(360));
}

}  // namespace
}  // namespace orvanta::publish_test

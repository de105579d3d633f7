// Publish hours: a run outside them takes no row, says when it goes on, and still stops at once.
#include "publish/PublishHours.h"
#include "publish/run_fixture.h"

namespace orvanta::publish_test {
namespace {

// Checks the publish hours first as a plain time window, then through runs driven by a fake clock.
// A run test sets the local time and the hours before StartRun, which refuses bad hours, and lets
// Drive advance the time. The started jobs with their atMs times and the status texts then show
// whether the run waited, went on or ended.
constexpr long long kMinuteMs = 60'000;
constexpr long long kHourMs = 60 * kMinuteMs;

using HoursRun = Run;

TEST(PublishHours, TheWindowOpensAtItsStartClosesAtItsEndAndMayWrapPastMidnight) {
  struct Case {
    const char *from, *to, *at;
    bool inside;
  } cases[] = {
      {"08:00", "22:00", "08:00", true},  {"08:00", "22:00", "21:59", true},
      {"08:00", "22:00", "22:00", false}, {"08:00", "22:00", "07:59", false},
      {"22:00", "06:00", "23:30", true},  {"22:00", "06:00", "00:00", true},
      {"22:00", "06:00", "05:59", true},  {"22:00", "06:00", "06:00", false},
      {"22:00", "06:00", "12:00", false}, {"00:00", "08:00", "23:59", false},
  };
  // The start belongs to the window and the end does not: 08:00 is inside 08:00-22:00 and 22:00 is
  // outside. When the end is earlier than the start the window runs over midnight, so 22:00-06:00
  // holds 23:30 and 05:59 but not 12:00.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "-" + c.to + " at " + c.at);
    const auto hours = ParsePublishHours(c.from, c.to).hours;
    ASSERT_TRUE(hours);
    EXPECT_EQ(hours->Contains(std::chrono::minutes(*ParseTimeOfDay(c.at))), c.inside);
  }
}

TEST_F(HoursRun, ARunStartedBeforeTheHoursWaitsThenPublishesOnceTheyOpen) {
  AddRows(2);
  clock.SetLocalTime(23, 59);
  settings.hoursOn = true;
  settings.hoursFrom = "00:00";
  settings.hoursTo = "08:00";
  scheduler.StartRun();
  // One second short of the opening at 00:00.
  Drive(59s);
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(scheduler.Running());
  EXPECT_EQ(statuses.back(), "不在发布时段，将于 00:00 继续");
  EXPECT_EQ(timer.period, 1000);

  Drive();
  EXPECT_EQ(StartedRows(), (std::vector<size_t>{0, 1}));
  // The first row goes out on the first tick after midnight, the second an interval later.
  EXPECT_GE(started[0].atMs, kMinuteMs);
  EXPECT_LE(started[0].atMs, kMinuteMs + 1000);
  EXPECT_GE(started[1].atMs - started[0].atMs, 21'000);
  EXPECT_EQ(statuses.back(), "发布结束：成功 2，失败 0，跳过 0");
}

TEST_F(HoursRun, ARunThatLeavesTheWrappingHoursWaitsForTheirNextStart) {
  AddRows(3);
  clock.SetLocalTime(5, 59);
  settings.hoursOn = true;
  settings.hoursFrom = "22:00";
  settings.hoursTo = "6:00";
  // Gives a 31 s gap: row 0 goes out just after 05:59:00, row 1 at about 05:59:31, and row 2 falls
  // due two seconds after the hours close.
  settings.intervalFrom = settings.intervalTo = 30;
  scheduler.StartRun();
  Drive(20h);
  ASSERT_EQ(StartedRows(), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(started[1].atMs - started[0].atMs, 31'000);
  // The third was due at 06:00:02: it waits for 22:00, 16 h 01 min after the start.
  const long long opens = 16 * kHourMs + kMinuteMs;
  // 16 h and 1 min are 57,660,000 ms; the one-second tick explains the margin on the next line.
  EXPECT_GE(started[2].atMs, opens);
  EXPECT_LE(started[2].atMs, opens + 1000);
  // Searched among all statuses, since later ones follow once the run goes on.
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "不在发布时段，将于 22:00 继续"),
            statuses.end());
}

TEST_F(HoursRun, AShortWaitKeepsTheIntervalCountingInsteadOfRestartingOrSkippingIt) {
  AddRows(2);
  clock.SetLocalTime(23, 59, 50);
  settings.hoursOn = true;  // closed only from 00:00 to 00:01
  settings.hoursFrom = "00:01";
  settings.hoursTo = "00:00";
  // The closed minute lies wholly inside the 101 s gap. A countdown paused for that minute would
  // give 161 s, one restarted at 00:01 about 171 s, and a row sent as soon as the hours open about
  // 70 s.
  settings.intervalFrom = settings.intervalTo = 100;
  scheduler.StartRun();
  Drive();
  ASSERT_EQ(started.size(), 2u);
  // Due at 00:01:31, after the closed minute: the same 101 s as without any hours.
  EXPECT_EQ(started[1].atMs - started[0].atMs, 101'000);
}

TEST_F(HoursRun, AStopWhileWaitingEndsTheRunAtOnce) {
  AddRows(2);
  clock.SetLocalTime(23, 59);
  settings.hoursOn = true;
  settings.hoursFrom = "00:00";
  settings.hoursTo = "08:00";
  scheduler.StartRun();
  Drive(30s);
  scheduler.EndRun();
  EXPECT_FALSE(scheduler.Running());
  EXPECT_EQ(timer.period, 0);
  EXPECT_EQ(statuses.back(), "发布结束：成功 0，失败 0，跳过 0");
  // Past the opening at 00:00, when a run still waiting would have taken row 0.
  clock.Advance(2min);
  EXPECT_EQ(scheduler.Tick(), 0);
  EXPECT_TRUE(started.empty());
}

TEST_F(HoursRun, AStartWithHoursThatAreNotTwoDifferentTimesIsRefused) {
  struct Case {
    bool on;
    const char *from, *to;
    const char* refusal;  // nullptr: the run starts
  } cases[] = {
      {true, "08:00", "08:00", kStatusHoursEqual},
      {true, "8:00", "08:00", kStatusHoursEqual},
      {true, "24:00", "08:00", kStatusHoursInvalid},
      {true, "08:60", "09:00", kStatusHoursInvalid},
      {true, "8:5", "09:00", kStatusHoursInvalid},
      {true, "0800", "09:00", kStatusHoursInvalid},
      {true, "", "09:00", kStatusHoursInvalid},
      {true, "08:00", "-1:00", kStatusHoursInvalid},
      {true, "08:00", "9:00pm", kStatusHoursInvalid},
      {true, " 8:00 ", "23：30", nullptr},  // blanks and a full-width colon
      {true, "22:00", "06:00", nullptr},
      {false, "garbage", "", nullptr},  // off: the texts do not matter
  };
  AddRows(2);
  // Equality is judged on the times and not on the texts, so 8:00 and 08:00 are equal; the hour
  // may have one digit, the minutes need two.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "-" + c.to);
    settings.hoursOn = c.on;
    settings.hoursFrom = c.from;
    settings.hoursTo = c.to;
    statuses.clear();
    scheduler.StartRun();
    if (!c.refusal) {
      EXPECT_TRUE(scheduler.Running());
      // Back to idle, so the next case starts afresh.
      scheduler.StopRun();
      continue;
    }
    EXPECT_FALSE(scheduler.Running());
    EXPECT_EQ(statuses, (std::vector<std::string>{c.refusal}));
    EXPECT_EQ(timer.period, 0);
  }
  EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace orvanta::publish_test

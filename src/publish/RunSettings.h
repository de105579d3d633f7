// RunSettings: the run's controls as the tick reads them (PublishScheduler), apart from the
// scheduler so that the windows that gather them need not see the run.
#pragma once

#include <chrono>
#include <string>

#include "publish/RunPause.h"

namespace orvanta {

// The controls' values, read by the tick.
struct RunSettings {
  int intervalFrom = 8;                // `发布间隔起始_编辑框`
  int intervalTo = 20;                 // `发布间隔结束_编辑框`
  int retriesPerTitle = 0;             // `单个标题失败重发次数_组合框` item value
  bool failureLoop = false;            // `列表失败循环_选择框`
  bool countLimitOn = false;           // `发布数量_选择框`
  int countLimit = 8;                  // `发布数量_编辑框`
  bool shutDownWhenDone = false;       // `发布完成后关机_选择框`
  bool timedShutDownOn = false;        // `定时关机_选择框`
  std::string shutDownTime = "23:00";  // `时间_组合框`
  // Publish hours (see PublishHours): off by default; "HH:MM" of the local wall clock.
  bool hoursOn = false;
  std::string hoursFrom = "08:00";
  std::string hoursTo = "22:00";
  // The first cool-down after a verification (设置 → 发布).
  std::chrono::minutes coolDown = kDefaultCoolDown;
  // The daily plan (see DailyPlan).
  bool dailyCapOn = false;           // `每日上限_选择框`
  int dailyCap = 50;                 // `每日上限_编辑框`
  bool timedStartOn = false;         // `定时开始_选择框`
  std::string timedStart = "09:00";  // `定时开始_时间框`, "HH:MM"
};

// The run never waits less than these between two publications, whatever the interval boxes
// held when it started (a configuration may hold lower values; the shipped one holds 8-20). The
// boxes raise themselves to the same values when they lose the focus.
inline constexpr int kLeastIntervalFromSeconds = 20;
inline constexpr int kLeastIntervalToSeconds = 30;

}  // namespace orvanta

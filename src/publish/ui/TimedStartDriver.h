// 定时开始: starts the window's run by itself at the time of day the publishing page holds, once
// a day, as a press on "开始发布" would (the publish hours then hold the run as they hold any
// run). A run that is going (or paused) is left alone. A start that is refused (logged out, or
// any of the start's own refusals) says why in the status bar and through the notifier; a logged
// out program opens no login window by itself, since nobody may be there to answer it.
//
// The timer `定时开始时钟` looks at the run's clock every few seconds; tests call CheckNow with a
// fake clock. One per main window, a child of the run, built where the pages are wired.
// GUI thread only.
#pragma once

#include <QObject>

#include "publish/DailyPlan.h"

class QTimer;

namespace orvanta::ui {

class PublishRun;
class RunNotifier;
class Shell;

class TimedStartDriver final : public QObject {
  Q_OBJECT
 public:
  static constexpr int kCheckPeriodMs = 10'000;

  // `notifier` may be null (the status bar only); both must outlive the driver.
  TimedStartDriver(Shell& shell, PublishRun& run, RunNotifier* notifier);

  // Starts the run when it is due now.
  void CheckNow();

 private:
  void Refused(const std::string& reason);

  Shell& shell_;
  PublishRun& run_;
  RunNotifier* notifier_;
  QTimer* timer_;
  TimedStart due_;
  std::string lastInvalid_;  // an invalid time already said once
};

}  // namespace orvanta::ui

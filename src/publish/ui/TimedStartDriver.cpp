/*
 * Polls the run's clock from a repeating timer and starts the run when its set time has come.
 * CheckNow passes a row of gates in order: a readable time, due by the clock, no run going, a
 * login. Only then does it call StartRun, and a refusal goes through Refused to the status bar
 * and, if there is one, the notifier.
 */
#include "publish/ui/TimedStartDriver.h"

#include <QTimer>

#include "notify/ui/RunNotifier.h"
#include "publish/PublishHours.h"
#include "publish/ui/PublishRun.h"
#include "shell/Shell.h"

namespace orvanta::ui {

TimedStartDriver::TimedStartDriver(Shell& shell, PublishRun& run, RunNotifier* notifier)
    : QObject(&run), shell_(shell), run_(run), notifier_(notifier), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("TimedStartDriver"));
  timer_->setObjectName(QStringLiteral("定时开始时钟"));
  connect(timer_, &QTimer::timeout, this, &TimedStartDriver::CheckNow);
  timer_->start(kCheckPeriodMs);
}

void TimedStartDriver::CheckNow() {
  const RunSettings settings = run_.Settings();
  if (settings.timedStartOn && !ParseTimeOfDay(settings.timedStart)) {
    // The time box only holds valid times; a text from elsewhere is said once, not every check.
    if (lastInvalid_ != settings.timedStart) {
      lastInvalid_ = settings.timedStart;
      shell_.ShowStatus(QString::fromUtf8(kStatusTimedStartInvalid));
    }
    return;
  }
  const Clock& clock = run_.Scheduler().RunClock();
  if (!due_.Due(settings.timedStartOn, settings.timedStart, LocalDayStart(clock),
                clock.LocalTimeOfDay())) {
    return;
  }
  if (run_.Scheduler().Running()) return;  // a run going, or paused: its own
  if (!run_.IsLoggedIn()) {
    Refused(kStatusNeedLogin);
    return;
  }
  run_.StartRun();
  // The outcome is read from the scheduler: if it is not running right after StartRun, the start
  // was refused and LastStatus gives the reason.
  if (!run_.Scheduler().Running()) Refused(run_.LastStatus());
}

void TimedStartDriver::Refused(const std::string& reason) {
  const std::string text = kTimedStartRefusedPrefix + reason;
  shell_.ShowStatus(QString::fromStdString(text));
  if (notifier_) notifier_->Notify(NoticeKind::kTimedStartRefused, text);
}

}  // namespace orvanta::ui

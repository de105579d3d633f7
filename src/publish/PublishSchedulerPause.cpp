// The publishing run's pause (see RunPause): a sign-in or a verification page in an answer
// holds the run until the login or the cool-down; the rest of the run is in PublishScheduler.cpp.
#include "publish/PublishScheduler.h"

#include <chrono>

namespace orvanta {

void PublishScheduler::TakePauseRequest(const RunSettings& settings) {
  if (const int request = pauseRequest_.exchange(0);
      request != 0 && paused_ == PauseReason::kNone) {
    EnterPause(static_cast<PauseReason>(request), settings);
  }
}

void PublishScheduler::Resume() {
  if (!running_ || paused_ == PauseReason::kNone) return;
  if (paused_ == PauseReason::kSignIn && !host_.IsLoggedIn()) {
    // Nothing goes to a dead session: the login comes first, and the run stays paused.
    host_.ShowStatus(kStatusPausedSignIn);
    host_.OpenLoginWindow();
    return;
  }
  EndPause(false);
}

void PublishScheduler::EnterPause(PauseReason reason, const RunSettings& settings) {
  paused_ = reason;
  std::chrono::seconds coolDown{0};
  if (reason == PauseReason::kVerification) {
    {
      MutexLock lock(mutex_);
      coolDown = backoff_.OnVerification(settings.coolDown);
    }
    coolDownEnd_ = clock_->Now() + coolDown;
  }
  host_.ShowStatus(reason == PauseReason::kSignIn ? kStatusPausedSignIn
                                                  : VerificationPauseText(coolDown));
  host_.RunPaused(reason, coolDown);
}

int PublishScheduler::PausedTick() {
  if (paused_ == PauseReason::kSignIn) {
    // The pause's text stays (with what the automatic login added to it) until the login.
    SetPeriod(0);
    return 0;
  }
  const auto left = std::chrono::ceil<std::chrono::seconds>(coolDownEnd_ - clock_->Now());
  if (left.count() <= 0) {
    EndPause(true);
    return period_;
  }
  host_.ShowStatus(VerificationPauseText(left));
  SetPeriod(kCountPeriodMs);
  return period_;
}

void PublishScheduler::EndPause(bool afterCoolDown) {
  paused_ = PauseReason::kNone;
  // The paused row goes out on the next tick; the interval starts again after it.
  elapsedTicks_ = intervalSeconds_ + 1;
  host_.ShowStatus(afterCoolDown ? kStatusTrialOffer : std::string(kCountdownPrefix) + "0");
  host_.RunResumed(afterCoolDown);
  SetPeriod(kStartPeriodMs);
}

}  // namespace orvanta

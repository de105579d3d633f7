#include "app/UpdateCheck.h"

#include <condition_variable>
#include <memory>

#include "app/AppState.h"
#include "shell/PostToUi.h"
#include "shell/Version.h"
#include "platform/HttpClient.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta::ui {
namespace {

// The window's answer, handed from the GUI thread to the waiting worker.
struct Answer {
  Mutex mutex;
  std::condition_variable_any cv;
  bool closed GUARDED_BY(mutex) = false;
  bool programEnds GUARDED_BY(mutex) = false;
};

}  // namespace

UpdateCheck::UpdateCheck(AppState& state, UpdateActions actions)
    : state_(state), actions_(WithDefaultActions(std::move(actions))) {
  if (actions_.updaterPath.isEmpty())
    actions_.updaterPath =
        QString::fromStdString(state_.ProgramDirectory) + QLatin1Char('/') + kUpdaterProgram;
}

UpdateCheck::~UpdateCheck() {
  // Null when the window was never made or has already deleted itself on close, so this only
  // removes one still alive.
  delete window_.data();
}

void UpdateCheck::Run(std::stop_token stop) {
  HttpClient http(state_.endpoints, state_.sessionCookie);
  std::optional<UpdateInfo> info = FetchUpdateInfo(http, state_.endpoints.UpdateServiceUrl);
  if (!info || stop.stop_requested()) return;
  const QString current = CurrentVersion(state_.ProgramDirectory);
  if (!UpdateAvailable(*info, current.toStdString())) return;

  auto answer = std::make_shared<Answer>();
  PostToUi(this, [this, info = *info, current, answer] {
    window_ = new UpdateWindow(info, current, actions_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    connect(window_, &UpdateWindow::closedWith, this, [answer](bool programEnds) {
      MutexLock lock(answer->mutex);
      answer->closed = true;
      answer->programEnds = programEnds;
      answer->cv.notify_all();
    });
    window_->show();
    window_->raise();
    window_->activateWindow();
    emit windowShown();
  });
  MutexLock lock(answer->mutex);
  lock.Wait(answer->cv, stop, [&]() REQUIRES(answer->mutex) { return answer->closed; });
  if (!answer->closed || !answer->programEnds) return;
  // The program is ending: hold start-up until the worker is told to stop.
  lock.Wait(answer->cv, stop, [] { return false; });
}

}  // namespace orvanta::ui

/*
 * Run fetches and compares versions on the worker, then posts the window's creation to the GUI
 * thread and sleeps on a condition variable. The window's closedWith signal fills the shared
 * Answer and wakes it. A stop request ends either wait.
 */
#include "app/UpdateCheck.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "shell/AppState.h"
#include "shell/PostToUi.h"
#include "shell/Version.h"
#include "platform/HttpClient.h"

namespace orvanta::ui {
namespace {

// The window's answer, handed from the GUI thread to the waiting worker.
struct Answer {
  std::mutex mutex;
  std::condition_variable_any cv;
  bool closed = false;       // GUARDED_BY(mutex)
  bool programEnds = false;  // GUARDED_BY(mutex)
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

  // Shared, because a stop can end Run while the posted call or the open window still holds the
  // answer.
  auto answer = std::make_shared<Answer>();
  PostToUi(this, [this, info = *info, current, answer] {
    window_ = new UpdateWindow(info, current, actions_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    connect(window_, &UpdateWindow::closedWith, this, [answer](bool programEnds) {
      std::lock_guard lock(answer->mutex);
      answer->closed = true;
      answer->programEnds = programEnds;
      answer->cv.notify_all();
    });
    window_->show();
    window_->raise();
    window_->activateWindow();
    emit windowShown();
  });
  std::unique_lock lock(answer->mutex);
  answer->cv.wait(lock, stop, [&] { return answer->closed; });
  // A stop leaves closed false; postponing an unforced update gives closed true, programEnds
  // false. Both return here.
  if (!answer->closed || !answer->programEnds) return;
  // The program is ending: hold start-up until the worker is told to stop.
  answer->cv.wait(lock, stop, [] { return false; });
}

}  // namespace orvanta::ui

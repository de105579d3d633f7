// The update check of start-up: asks the update service (Endpoints::UpdateServiceUrl) for the
// latest version off the GUI thread, and when it differs from the installed one shows
// `UpdateWindow` modally while start-up waits. No service, no answer within the time-out, or an
// answer that does not parse: start-up goes on without a window.
//
// Run() is the start-up worker's hook (any thread but the GUI thread); the window lives on the
// GUI thread. Destroy the UpdateCheck only after the worker that calls Run() is joined.
#pragma once

#include <QObject>
#include <QPointer>
#include <stop_token>

#include "app/UpdateWindow.h"

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class UpdateCheck : public QObject {
  Q_OBJECT
 public:
  // `actions`: empty hooks get the real ones; an empty updater path means the updater program
  // beside the program ("软件更新").
  explicit UpdateCheck(AppState& state, UpdateActions actions = {});
  ~UpdateCheck() override;

  // Returns when start-up may go on. When the program is ending (update handed over, forced
  // update closed) it returns only once `stop` is requested, so start-up never shows the main
  // window behind an exit.
  void Run(std::stop_token stop);

  [[nodiscard]] UpdateWindow* Window() const { return window_; }

 signals:
  void windowShown();

 private:
  AppState& state_;
  UpdateActions actions_;
  QPointer<UpdateWindow> window_;
};

// Name of the updater program beside the program.
inline constexpr char kUpdaterProgram[] = "软件更新";

}  // namespace orvanta::ui

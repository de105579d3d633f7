// Start-up sequence: the splash window, the main window built hidden, the first-idle load of the
// current configuration, and `StartupWorker`, which follows `LoadPercent` on the splash's bar and
// then swaps the splash for the main window.
//
// The worker is a std::jthread that only waits and posts to the GUI thread; destroying Startup
// stops and joins it promptly, so the program never hangs on exit. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <thread>

#include "shell/SplashWindow.h"

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class MainWindow;

struct StartupTimings {
  int initialMs = 1500;     // before the update check
  int beforeLoadMs = 2000;  // before the bar starts following the load
  int pollMs = 1000;        // between two reads of LoadPercent
  int afterMs = 1000;       // after 100 %, before the main window shows
};

class Startup : public QObject {
  Q_OBJECT
 public:
  Startup(AppState& state, StartupTimings timings = {});
  ~Startup() override;

  // The configuration load run on the main window's first idle; by default
  // LoadCurrentConfiguration (the configuration marked current).
  void SetLoadConfiguration(std::function<void()> load) { load_ = std::move(load); }
  // Runs on the worker before the load is followed (the update check). It must return promptly
  // once `stop` is requested.
  void SetUpdateCheck(std::function<void(std::stop_token)> check) {
    updateCheck_ = std::move(check);
  }
  // Called on the GUI thread with the main window before it is first shown (wiring).
  void SetWindowReady(std::function<void(MainWindow&)> ready) { ready_ = std::move(ready); }

  // Creates the splash and the hidden main window and starts the worker.
  void Begin();

  [[nodiscard]] MainWindow* Window() const { return window_.get(); }
  [[nodiscard]] SplashWindow* Splash() const { return splash_; }

 signals:
  void progressChanged(int percent);
  void finished();

 private:
  void Run(std::stop_token stop);

  AppState& state_;
  StartupTimings timings_;
  std::function<void()> load_;
  std::function<void(std::stop_token)> updateCheck_;
  std::function<void(MainWindow&)> ready_;
  QPointer<SplashWindow> splash_;
  std::unique_ptr<MainWindow> window_;
  std::jthread worker_;
};

}  // namespace orvanta::ui

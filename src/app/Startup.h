// Start-up sequence: the splash window, the main window built hidden a page at a time, the load
// of the current configuration once every page stands, and the start-up worker, which runs the
// update check, follows `LoadPercent` on the splash's bar and then has the splash swapped for
// the main window.
//
// The GUI thread keeps answering throughout: the pages are built in steps posted one after
// another to the event loop, and only the browser engine's start, one call that cannot be split,
// runs before the splash shows (no window is on screen to freeze then). The main window shows
// once both the steps and the worker are done.
//
// The worker runs on WorkerThreads and waits through the Clock, so destroying Startup stops it
// promptly and the program never hangs on exit. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <stop_token>

#include "app/Pages.h"
#include "platform/Clock.h"
#include "shell/SplashWindow.h"
#include "shell/WorkerThreads.h"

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
  // `clock`: what the worker waits with.
  explicit Startup(AppState& state, StartupTimings timings = {}, Clock& clock = RealClock());
  ~Startup() override;

  // The configuration load run once every page stands; by default LoadCurrentConfiguration
  // (the configuration marked current).
  void SetLoadConfiguration(std::function<void()> load) { load_ = std::move(load); }
  // Runs on the worker before the load is followed (the update check). It must return promptly
  // once `stop` is requested.
  void SetUpdateCheck(std::function<void(std::stop_token)> check) {
    updateCheck_ = std::move(check);
  }
  // Called on the GUI thread with the main window once its pages stand, before the load and
  // before it is first shown (wiring).
  void SetWindowReady(std::function<void(MainWindow&)> ready) { ready_ = std::move(ready); }

  // Creates the hidden main window, starts the browser engine, shows the splash, starts the
  // worker and posts the remaining steps. Window() exists from here on; its pages fill in as the
  // event loop runs.
  void Begin();

  [[nodiscard]] MainWindow* Window() const { return window_.get(); }
  // The window's parts, complete once every page stands (at the latest when `finished` comes).
  [[nodiscard]] const WindowParts& Parts() const { return parts_; }
  [[nodiscard]] SplashWindow* Splash() const { return splash_; }

 signals:
  void progressChanged(int percent);
  // The splash is gone and the main window shows.
  void finished();

 private:
  // The worker: true when it got to the end (not stopped, no program end pending).
  bool Follow(std::stop_token stop);
  void BuildNextPart();
  void ShowWindowWhenReady();

  AppState& state_;
  StartupTimings timings_;
  Clock& clock_;
  std::function<void()> load_;
  std::function<void(std::stop_token)> updateCheck_;
  std::function<void(MainWindow&)> ready_;
  QPointer<SplashWindow> splash_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<PageSteps> pages_;  // while the pages are being built
  WindowParts parts_;
  bool built_ = false;     // every page stands and the load has started
  bool followed_ = false;  // the worker got to its end
  WorkerThreads worker_;   // last: stopped and joined before the members above go away
};

}  // namespace orvanta::ui

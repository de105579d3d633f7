#include "app/Startup.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <system_error>

#include "app/InitialLoad.h"
#include "app/Pages.h"
#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "shell/PostToUi.h"
#include "shell/SplashWindow.h"

namespace orvanta::ui {

Startup::Startup(AppState& state, StartupTimings timings, Clock& clock)
    : state_(state), timings_(timings), clock_(clock) {}

Startup::~Startup() {
  worker_.StopAll();
  delete splash_.data();
}

void Startup::Begin() {
  window_ = std::make_unique<MainWindow>(WindowFactsOf(state_));
  pages_ = std::make_unique<PageSteps>(*window_, state_);
  // Starting the browser engine holds the GUI thread for a few hundred milliseconds in one call
  // that cannot be split: done before any window is on screen, nothing appears frozen.
  pages_->StartBrowserEngine();
  splash_ = new SplashWindow;
  splash_->show();
  auto reachedEnd = std::make_shared<std::atomic<bool>>(false);
  try {
    worker_.Start([this, reachedEnd](std::stop_token stop) { *reachedEnd = Follow(stop); }, this,
                  [this, reachedEnd] {
                    if (!*reachedEnd) return;
                    followed_ = true;
                    ShowWindowWhenReady();
                  });
  } catch (const std::system_error&) {
    // Without a thread there is no bar to follow: the window shows once its pages stand.
    followed_ = true;
  }
  QTimer::singleShot(0, this, &Startup::BuildNextPart);
}

// One part per turn of the event loop, so input, painting and timers run between them; then the
// wiring hook and the load of the current configuration, each a turn of its own.
void Startup::BuildNextPart() {
  if (pages_) {
    if (pages_->BuildNext()) {
      QTimer::singleShot(0, this, &Startup::BuildNextPart);
      return;
    }
    parts_ = pages_->Parts();
    pages_.reset();
    if (ready_) ready_(*window_);
    QTimer::singleShot(0, this, &Startup::BuildNextPart);
    return;
  }
  if (load_)
    load_();
  else if (parts_.config)
    LoadCurrentConfiguration(*parts_.config);
  built_ = true;
  ShowWindowWhenReady();
}

void Startup::ShowWindowWhenReady() {
  if (!built_ || !followed_) return;
  delete splash_.data();
  if (window_) window_->show();
  emit finished();
}

bool Startup::Follow(std::stop_token stop) {
  using std::chrono::milliseconds;
  if (!clock_.SleepUnlessStopped(milliseconds(timings_.initialMs), stop)) return false;
  if (updateCheck_) updateCheck_(stop);
  if (stop.stop_requested()) return false;
  PostToUi(this, [s = splash_] {
    if (s) s->SetProgress(0);
  });
  if (!clock_.SleepUnlessStopped(milliseconds(timings_.beforeLoadMs), stop)) return false;
  PostToUi(this, [s = splash_] {
    if (s) s->SetStatusText(QStringLiteral("稍等,正在加载数据..."));
  });
  // The bar reads the load's progress at its own pace: a count the loader keeps, not a
  // completion to wait for (a stale read only delays the end by one period).
  while (true) {
    if (!clock_.SleepUnlessStopped(milliseconds(timings_.pollMs), stop)) return false;
    const int p = state_.load.LoadPercent();
    PostToUi(this, [this, s = splash_, p] {
      if (s) s->SetProgress(p);
      emit progressChanged(p);
    });
    if (p >= 100) break;
  }
  return clock_.SleepUnlessStopped(milliseconds(timings_.afterMs), stop);
}

}  // namespace orvanta::ui

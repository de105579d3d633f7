#include "app/Startup.h"

#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "shell/AppState.h"
#include "app/InitialLoad.h"
#include "shell/MainWindow.h"
#include "app/Pages.h"
#include "shell/PostToUi.h"
#include "shell/SplashWindow.h"

namespace orvanta::ui {
namespace {

// Waits `ms`, waking early when a stop is requested. Returns false when stopped.
bool Wait(std::stop_token& stop, int ms) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  return !cv.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; });
}

}  // namespace

Startup::Startup(AppState& state, StartupTimings timings) : state_(state), timings_(timings) {}

Startup::~Startup() {
  worker_.request_stop();
  if (worker_.joinable()) worker_.join();
  delete splash_.data();
}

void Startup::Begin() {
  splash_ = new SplashWindow;
  splash_->show();
  window_ = std::make_unique<MainWindow>(state_);
  PopulatePages(*window_, state_);
  if (ready_) ready_(*window_);
  worker_ = std::jthread([this](std::stop_token stop) { Run(stop); });
  // The first idle moment of the main window's event loop loads the current configuration.
  QTimer::singleShot(0, this, [this] {
    if (load_)
      load_();
    else if (window_)
      LoadCurrentConfiguration(state_, *window_);
  });
}

void Startup::Run(std::stop_token stop) {
  if (!Wait(stop, timings_.initialMs)) return;
  if (updateCheck_) updateCheck_(stop);
  if (stop.stop_requested()) return;
  PostToUi(this, [s = splash_] {
    if (s) s->SetProgress(0);
  });
  if (!Wait(stop, timings_.beforeLoadMs)) return;
  PostToUi(this, [s = splash_] {
    if (s) s->SetStatusText(QStringLiteral("稍等,正在加载数据..."));
  });
  while (true) {
    if (!Wait(stop, timings_.pollMs)) return;
    int p = state_.load.LoadPercent();
    PostToUi(this, [this, s = splash_, p] {
      if (s) s->SetProgress(p);
      emit progressChanged(p);
    });
    if (p >= 100) break;
  }
  if (!Wait(stop, timings_.afterMs)) return;
  PostToUi(this, [this] {
    delete splash_.data();
    if (window_) window_->show();
    emit finished();
  });
}

}  // namespace orvanta::ui

// The publishing run as the main window drives it: the timer `时钟1` ticking the core
// PublishScheduler, the publication workers (one thread each), the priming of the offer form in
// `互联网浏览器2`, the choice of a publish type, and the shut-down: save, then power off once the
// save has written (a failed save keeps the machine on and says so). A shut-down that finds
// another save writing waits for that save's end, then saves and powers off as usual.
//
// One PublishRun per MainWindow (its child, `PublishRun::Of(window)`); it reads the controls of
// `发布控制_分组框` and `辅助功能_分组框` by their names. It sets `AppState::seams.StopRun`.
//
// Thread-safety: GUI thread only, except the workers, which touch only thread-safe state (the
// title list, the content, the captured body, the scheduler's ReportResult). The destructor
// joins every worker.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/WorkerThreads.h"
#include "publish/PublishScheduler.h"

class QTimer;

namespace orvanta {
struct AppState;
class OfferLookup;
}  // namespace orvanta

namespace orvanta::ui {

class MainWindow;

inline constexpr char kStatusSaveFailedStaysOn[] = "保存配置失败，已取消关机！";
inline constexpr char kStatusPowerOffRefused[] = "关机失败：系统拒绝了关机请求";
// `--demo` powers nothing off; it says what the program would have done.
inline constexpr char kStatusDemoPowerOff[] =
    "演示模式：发布结束，此时将关闭计算机（演示中不会关机）";

class PublishRun final : public QObject, public PublishRunHost, public PeriodicTimer {
  Q_OBJECT
 public:
  PublishRun(MainWindow& window, AppState& state);
  ~PublishRun() override;

  [[nodiscard]] static PublishRun* Of(const MainWindow& window);

  [[nodiscard]] PublishScheduler& Scheduler() { return scheduler_; }
  [[nodiscard]] QTimer* Timer() const { return timer_; }

  // The buttons.
  void StartRun() { scheduler_.StartRun(); }
  void StopRun(const std::string& text = kStatusRunEnded) { scheduler_.EndRun(text); }
  void RefreshPage();
  // A press on the radio button `fabuleixing`index.
  void ChooseType(int index);

  // The timer's periods are divided by `divisor` (tests run a run's seconds in milliseconds;
  // the interval rules of the boxes stay as they are).
  void SetPeriodDivisor(int divisor) { periodDivisor_ = divisor < 1 ? 1 : divisor; }
  // Time-out of each submission in seconds (below 1: the HTTP client's default).
  void SetSubmitTimeoutSeconds(int seconds) { submitTimeout_ = seconds; }
  // Where `ChooseOfferImages` comes from (default: the image library of the app state).
  void SetImageChooser(std::function<std::vector<std::string>()> chooser) {
    chooseImages_ = std::move(chooser);
  }
  void SetOfferLookup(std::shared_ptr<const OfferLookup> lookup) { lookup_ = std::move(lookup); }

  // PublishRunHost
  RunSettings Settings() override;
  bool IsLoggedIn() override;
  void ShowStatus(const std::string& text) override;
  void RunStateChanged(bool running) override;
  void OpenLoginWindow() override;
  void FocusTitleList() override;
  bool PrimeOfferForm() override;
  bool StartWorker(const PublishJob& job) override;
  void ShutDownMachine() override;

  // PeriodicTimer
  void SetPeriod(int ms) override;

 private:
  template <class W>
  W* Control(const char* name) const;
  // The last step of ShutDownMachine, after the save (if any) has written.
  void PowerOff();

  MainWindow& window_;
  AppState& state_;
  QTimer* timer_ = nullptr;
  PublishScheduler scheduler_;
  int periodDivisor_ = 1;
  int submitTimeout_ = 0;
  std::function<std::vector<std::string>()> chooseImages_;
  std::shared_ptr<const OfferLookup> lookup_;
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui

// The publishing run as the main window drives it: the timer `时钟1` ticking the core
// PublishScheduler, the publication workers (one thread each), the priming of the offer form in
// `互联网浏览器2`, the choice of a publish type, and the shut-down: save, then power off once the
// save has written (a failed save keeps the machine on and says so). A shut-down that finds
// another save writing waits for that save's end, then saves and powers off as usual.
//
// One PublishRun per main window (a child of the shell's frame), built where the pages are wired:
// it reads its settings from and switches its buttons through RunControls (the publishing panel),
// reaches the browsers and the login window through the MarketUi, and saves before a shut-down
// through RunConfigSaving. The title list's part of a run's state goes out as signals; the page
// wiring connects the other parts' wish to end a run to StopForOther.
//
// Thread-safety: GUI thread only, except the workers, which touch only thread-safe state (the
// title list, the content, the captured body, the scheduler's ReportResult). The destructor
// joins every worker.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "publish/RunEvent.h"
#include "shell/WorkerThreads.h"
#include "publish/OfferPreview.h"
#include "publish/PreviewSeed.h"
#include "publish/PublishScheduler.h"

class QTimer;

namespace orvanta {
class ContentState;
class ImageLibrary;
class PowerControl;
class PublicationsInFlight;
class PublishTypeList;
class TitleList;
class OfferLookup;
class RunJournalSink;
}  // namespace orvanta

namespace orvanta::ui {

class MarketUi;
class OfferFormCapture;
class NotifySettingsStore;
class RunNotifier;
class Shell;

// The publishing page's controls as the run uses them.
class RunControls {
 public:
  // The settings as the boxes hold them now (read at the start and on every tick).
  [[nodiscard]] virtual RunSettings Settings() const = 0;
  // "开始发布" while no run is active, "停止发布" while one is.
  virtual void ShowRunning(bool running) = 0;
  // A paused run: "开始发布" reads "继续发布" and may be pressed; false: back as ShowRunning left it.
  virtual void ShowPaused(bool /*paused*/) {}
  // "跳过近 N 天已发布的标题": N while ticked, 0 while not (every title is posted).
  [[nodiscard]] virtual int RecentSkipDays() const { return 0; }

 protected:
  ~RunControls() = default;
};

// The configuration side as the shut-down uses it: the run's results are saved before the
// machine goes down.
class RunConfigSaving {
 public:
  // Starts a save of the current configuration; `done(ok)` runs on the GUI thread once it has
  // ended (with false, at once, when no save could start).
  virtual void SaveCurrentConfiguration(std::function<void(bool ok)> done) = 0;
  // `then` runs on the GUI thread once the save that is writing now has ended.
  virtual void AfterRunningSave(std::function<void()> then) = 0;

 protected:
  ~RunConfigSaving() = default;
};

// Where the preview window gets its offers from (the run: only it knows its next row).
class OfferPreviewSource {
 public:
  // Composes the offer the run would send next with a new composition seed, off the GUI thread;
  // `done` gets it on the GUI thread (dropped when the source goes away first). With `freshForm`
  // the offer form is captured afresh first (a new look at the next offer; "换一组" only draws
  // again).
  virtual void PreviewNextOffer(bool freshForm, std::function<void(OfferPreview)> done) = 0;

 protected:
  ~OfferPreviewSource() = default;
};

inline constexpr char kPreviewCouldNotStart[] = "无法开始预览：系统资源不足，请稍后再试";

inline constexpr char kStatusSaveFailedStaysOn[] = "保存配置失败，已取消关机！";
inline constexpr char kStatusPowerOffRefused[] = "关机失败：系统拒绝了关机请求";
// `--demo` powers nothing off; it says what the program would have done.
inline constexpr char kStatusDemoPowerOff[] =
    "演示模式：发布结束，此时将关闭计算机（演示中不会关机）";

// What a run reads and changes of the program's state besides the marketplace session (which
// comes with the MarketUi). Every reference outlives the run.
struct RunModels {
  TitleList& titles;
  PublishTypeList& types;
  ContentState& content;
  ImageLibrary& images;
  PublicationsInFlight& inFlight;
  // Set while a run is active (the title list refuses deletions then).
  std::atomic<bool>& runActive;
  // A configuration save is writing: a shut-down's own save follows its end.
  const std::atomic<bool>& saveInProgress;
  // The current configuration's name (empty: none; the shut-down then saves nothing).
  std::function<std::string()> configurationName;
  // Powers the machine off after a run's shut-down; null: nothing is powered off.
  const std::shared_ptr<PowerControl>& powerControl;
  // --demo: a shut-down only says what it would do.
  const bool& demoMode;
};

class PublishRun final : public QObject,
                         public PublishRunHost,
                         public PeriodicTimer,
                         public OfferPreviewSource {
  Q_OBJECT
 public:
  // `controls` and `market` must outlive the run (the page wiring makes them first).
  PublishRun(Shell& shell, RunModels models, RunControls& controls, MarketUi& market);
  ~PublishRun() override;

  // Where the shut-down saves first (unset: the machine goes down without a save). `saving` must
  // outlive the run or be unset first.
  void SetConfigSaving(RunConfigSaving* saving) { saving_ = saving; }

  [[nodiscard]] PublishScheduler& Scheduler() { return scheduler_; }
  [[nodiscard]] QTimer* Timer() const { return timer_; }

  // The buttons. A start takes the offer form afresh: the seller may have changed it.
  void StartRun();
  void StopRun(const std::string& text = kStatusRunEnded) { scheduler_.EndRun(text); }
  // Another part of the program (a save, a load, the program's end) needs the run ended before
  // it goes on: ends an active run with `statusText`; nothing when none runs.
  void StopForOther(const QString& statusText) {
    if (scheduler_.Running()) scheduler_.StopRun(statusText.toStdString());
  }
  void RefreshPage();
  // A press on the radio button `fabuleixing`index.
  void ChooseType(int index);

  // The timer's periods are divided by `divisor` (tests run a run's seconds in milliseconds;
  // the interval rules of the boxes stay as they are).
  void SetPeriodDivisor(int divisor) { periodDivisor_ = divisor < 1 ? 1 : divisor; }
  // Time-out of each submission in seconds (below 1: the HTTP client's default).
  void SetSubmitTimeoutSeconds(int seconds) { submitTimeout_ = seconds; }
  // The clock of the run's cool-downs (tests pass a fake one; default the real clock).
  void SetClock(Clock& clock) { scheduler_.SetClock(clock); }
  // Where `ChooseOfferImages` comes from (default: the run's image library).
  void SetImageChooser(std::function<std::vector<std::string>()> chooser) {
    chooseImages_ = std::move(chooser);
  }
  void SetOfferLookup(std::shared_ptr<const OfferLookup> lookup) { lookup_ = std::move(lookup); }
  // Where each submission's journal entry goes (unset: no journal). `journal` must outlive the
  // run's workers (the page wiring builds it after the run).
  void SetJournal(RunJournalSink* journal) { journal_ = journal; }
  // Who tells the seller of pauses and ends (unset: nobody). Must outlive the run.
  void SetNotifier(RunNotifier* notifier) { notifier_ = notifier; }
  // Where the cool-down after a verification comes from (unset: the default). Must outlive the
  // run.
  void SetNotifySettings(const NotifySettingsStore* settings) { notifySettings_ = settings; }
  // Whether `account` published `title` in the last `days` days: the row's skip status, "" to
  // post it, or a failure (journal/RecentPublications.h, RecentSkipFor). Called on the workers.
  using RecentCheck = std::function<DbResult<std::string>(const std::string& account,
                                                          std::string_view title, int days)>;
  // Unset: no title is skipped for having been published lately.
  void SetRecentCheck(RecentCheck check) { recentCheck_ = std::move(check); }

  // PublishRunHost
  RunSettings Settings() override;
  bool IsLoggedIn() override;
  void ShowStatus(const std::string& text) override;
  void RunStateChanged(bool running) override;
  void OpenLoginWindow() override;
  void FocusTitleList() override;
  bool PrimeOfferForm() override;
  bool StartWorker(const PublishJob& taken) override;
  void ShutDownMachine() override;
  // A sign-in pause asks the login window for one automatic login; every pause, its cool-down's
  // end and the run's end are told to the seller.
  void RunPaused(PauseReason reason, std::chrono::seconds coolDown) override;
  void RunResumed(bool afterCoolDown) override;
  void RunEnded(const std::string& statusText) override;
  // The daily cap's count: the login's account, and its successes read from the journal store
  // on a worker (PublishRunPlan.cpp).
  std::string Account() override;
  void CountSuccesses(const std::string& account, std::int64_t fromUtc, std::int64_t toUtc,
                      std::function<void(std::optional<int>)> done) override;
  // The last text the run put in the status bar (a timed start that was refused repeats it).
  [[nodiscard]] const std::string& LastStatus() const { return lastStatus_; }

  // PeriodicTimer
  void SetPeriod(int ms) override;

  // OfferPreviewSource: the next row as the scheduler would take it now, the current publish
  // type, this run's image chooser; nothing of the run changes but the seed its next publication
  // takes (the one shown). While a run is active the form stays as the run captured it.
  void PreviewNextOffer(bool freshForm, std::function<void(OfferPreview)> done) override;

 signals:
  // A run started (true) or ended (false): the title list keeps its rows meanwhile.
  void runningChanged(bool running);
  // A start that found nothing to do wants the seller to look at the title list.
  void titleListFocusWanted();
  // An active run ended with `summary` shown; `successes` of its publications were taken.
  void runEnded(const QString& summary, int successes, qint64 startedUtc);
  // The run started, paused, cooled down, resumed or ended (for the log of the runs), with the
  // configuration and the account as they are now.
  void runEvent(orvanta::RunEventKind kind, const QString& text, const QString& configuration,
                const QString& account);

 private:
  // Emits runEvent.
  void LogEvent(RunEventKind kind, const std::string& text);
  // The last step of ShutDownMachine, after the save (if any) has written.
  void PowerOff();
  // PreviewNextOffer once the form is captured (or found missing).
  void ComposePreview(std::function<void(OfferPreview)> done);
  // Why a start must not run although the scheduler would start it; empty when it may.
  [[nodiscard]] std::string StartRefusal() const;
  // What a start from one selected row does ("将从第 N 行开始发布…"; `brief`: the form kept
  // after the run's countdown texts); empty for other starts.
  [[nodiscard]] std::string StartRangeNote(bool singleRowSelected, bool brief) const;

  Shell& shell_;
  RunModels models_;
  RunControls& controls_;
  MarketUi& market_;
  RunConfigSaving* saving_ = nullptr;
  QTimer* timer_ = nullptr;
  PublishScheduler scheduler_;
  OfferFormCapture* capture_ = nullptr;
  PreviewSeed previewSeed_;
  int periodDivisor_ = 1;
  int submitTimeout_ = 0;
  std::function<std::vector<std::string>()> chooseImages_;
  std::function<std::string()> pictureShortage_;  // the image library's, whatever the chooser
  std::shared_ptr<const OfferLookup> lookup_;
  RunJournalSink* journal_ = nullptr;
  // The running run's brief range note, kept after its countdown texts.
  std::string rangeNote_;
  qint64 startedUtc_ = 0;  // when the running run started
  RunNotifier* notifier_ = nullptr;
  const NotifySettingsStore* notifySettings_ = nullptr;
  std::string lastStatus_;
  RecentCheck recentCheck_;
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui

// The one working window: picture header (`动画框1`) as page selector of `选择夹1` with its seven
// pages, and the three-part status bar `状态条`. The pages' controls are built by the subsystems'
// ui code (see Pages.cpp); this class owns the frame, navigation, the lock used during loads and
// saves, the saving animation, the notification-area icon and the close rules. Panels see it only
// as a Shell; the rest of this interface is for the wiring in src/app and for tests.
//
// The window comes up where the seller left it (WindowPlacement.h): its place is restored when
// it is built and remembered when the program ends through EndProgram.
//
// Closing asks "是否保存配置信息？" with 是 / 否 / 取消; 取消 (or Esc) keeps everything going. With
// no current configuration, 是 opens the save-as dialog, and leaving it keeps the program open.
// The close never blocks the GUI thread: a close that must wait (a configuration still loading,
// a save writing, publications still in flight) leaves the window painted and responsive with
// a status text, and goes on through completion callbacks when the work ends.
//
// Thread-safety: ShowStatus, SetUserStatus, SetConfigStatus, LockMainWindow, UnlockMainWindow,
// StartSavingAnimation and EndSavingAnimation may be called from any thread; they reach the
// widgets through PostToUi. Everything else is GUI-thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "shell/Shell.h"
#include "shell/WorkerThreads.h"

class QLabel;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace orvanta::ui {

class HeaderBar;

// What the window reads of the program's state, handed over where app/ builds it (the shell
// names no subsystem's model). The functions are called on the GUI thread, except
// `waitForPublications`, which a worker calls; each may be empty (window tests).
struct MainWindowFacts {
  std::string programDirectory;  // the caption's version is read from Config.ini there
  bool demoMode = false;         // the demo keeps its own window placement
  std::string demoDirectory;     // shown in the demo's status bar mark
  std::function<bool()> saveInProgress;       // a close waits while a save writes
  std::function<std::string()> configName;    // "" (none): the close offers save-as
  std::function<int()> publicationsInFlight;  // a close waits for their answers...
  // ...up to `limit`, or until `stop`.
  std::function<void(std::chrono::seconds limit, std::stop_token stop)> waitForPublications;
};

class MainWindow : public QMainWindow, public Shell {
  Q_OBJECT
 public:
  explicit MainWindow(MainWindowFacts facts, QWidget* parent = nullptr);
  ~MainWindow() override;

  [[nodiscard]] const MainWindowFacts& Facts() const { return facts_; }
  [[nodiscard]] QTabWidget* Tabs() const { return tabs_; }
  [[nodiscard]] QWidget* PageWidget(Page page) const;
  [[nodiscard]] HeaderBar* Header() const { return header_; }

  // Shell. Status bar: part 2 (`ShowStatus`), part 0 (the logged-in user), part 1 (the
  // configuration).
  void ShowStatus(const QString& text) override;
  bool NotifyDesktop(const QString& title, const QString& text) override;
  void SetUserStatus(const QString& text) override;
  void SetConfigStatus(const QString& text) override;
  void LockMainWindow(bool showSavingLabel) override;
  void UnlockMainWindow() override;
  void StartSavingAnimation() override;
  void EndSavingAnimation(const QString& caption) override;
  void ShowPage(Page page) override;
  void AddBeforePageSwitchHook(std::function<void(Page from)> hook) override;
  [[nodiscard]] QWidget& Frame() override { return *this; }

  [[nodiscard]] QString StatusText(int part) const;

  // Header object pressed (1..8), as a click on the header does.
  void PressHeaderObject(int object);

  // Wiring of the pages: the saving label stands in front of `host` (set before the first lock;
  // without one, the label sits on the publishing page); `hook(locked)` runs whenever the window locks or unlocks, so a page can
  // switch its own buttons with the lock.
  void SetSavingLabelHost(QWidget& host);
  void AddLockHook(std::function<void(bool locked)> hook);
  // Runs first in the window's destructor, while the window and its children still stand (the
  // children are destroyed after the window's own parts, too late to reach the window).
  void AddTeardownHook(std::function<void()> hook);
  // Runs when the login object is pressed (opens the login window).
  void SetLoginRequestedHook(std::function<void()> hook);
  // Asked first on every close: true when the close must wait for work whose half-done state
  // must be neither saved nor left (a configuration load). The hook then calls `retry` once that
  // work has ended, and the close starts over (with its question).
  void SetCloseWaitHook(std::function<bool(std::function<void()> retry)> hook);
  // Asked when the user answers Yes to "是否保存配置信息？"; returns true when a closing save was
  // started: the window stays open until the save has written, and the save then calls
  // EndProgram (or, when it failed, leaves the program running). Unset: Yes closes at once.
  void SetSaveOnCloseHook(std::function<bool()> hook);
  // Asked when the user answers Yes to "是否保存配置信息？" with no current configuration (the
  // save-as dialog). A save under a new name started there ends the program through EndProgram
  // once it has written and keeps it running when it failed; without one (the dialog left) the
  // program keeps running. Unset: Yes closes at once.
  void SetCloseWithoutConfigHook(std::function<bool()> hook);

  // The close is decided: remembers the window's place, stops a publishing run and emits
  // closeAccepted once no publication is in flight any more (at most kPublicationWaitLimit),
  // waiting on a worker while the window stays responsive and says why. True when the program ended
  // at once.
  bool EndProgram();
  [[nodiscard]] bool Ending() const { return ending_; }

 signals:
  // The close was let through: the program ends.
  void closeAccepted();
  // The program is ending: an active publishing run must end now, with `statusText` (the page
  // wiring connects it to the run, directly).
  void runStopWanted(const QString& statusText);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void BuildStatusBar();
  void EnsureSavingLabel();
  void ShowTrayIcon();
  void OnSavingTick();
  void RunLockHooks(bool locked);

  const MainWindowFacts facts_;
  HeaderBar* header_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QLabel* statusParts_[3] = {};
  QPointer<QWidget> savingLabelHost_;
  QPointer<QLabel> savingLabel_;
  QTimer* savingTimer_ = nullptr;
  int savingCounter_ = 0;
  QSystemTrayIcon* tray_ = nullptr;
  std::vector<std::function<void(Page)>> beforeSwitchHooks_;
  std::vector<std::function<void(bool)>> lockHooks_;
  std::vector<std::function<void()>> teardownHooks_;
  std::function<void()> loginRequested_;
  std::function<bool(std::function<void()>)> closeWait_;
  std::function<bool()> saveOnClose_;
  std::function<bool()> closeWithoutConfig_;
  bool ending_ = false;
  WorkerThreads endWaiter_;  // last: stopped and joined before the members above go away
};

// Caption after the last "-" (empty when there is none): the notification-area tip.
[[nodiscard]] QString TrayTipFor(const QString& caption);

}  // namespace orvanta::ui

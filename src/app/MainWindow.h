// The one working window: picture header (`动画框1`) as page selector of `选择夹1` with its seven
// pages, and the three-part status bar `状态条`. The pages' controls are built by the subsystems'
// ui code (see Pages.cpp); this class owns the frame, navigation, the lock used during loads and
// saves, the saving animation, the notification-area icon and the close rules.
//
// Thread-safety: ShowStatus, SetUserStatus, SetConfigStatus, LockMainWindow, UnlockMainWindow and
// StartSavingAnimation may be called from any thread; they reach the widgets through PostToUi.
// Everything else is GUI-thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QLabel;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class HeaderBar;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr int kPages = 7;

  explicit MainWindow(AppState& state, QWidget* parent = nullptr);
  ~MainWindow() override;

  [[nodiscard]] AppState& State() { return state_; }
  [[nodiscard]] QTabWidget* Tabs() const { return tabs_; }
  [[nodiscard]] QWidget* Page(int index) const;
  [[nodiscard]] HeaderBar* Header() const { return header_; }

  // Status bar: part 2 (`ShowStatus`), part 0 (the logged-in user), part 1 (the configuration).
  void ShowStatus(const QString& text);
  void SetUserStatus(const QString& text);
  void SetConfigStatus(const QString& text);
  [[nodiscard]] QString StatusText(int part) const;

  // Disables the header, the pages and the publish buttons during loads and saves; with
  // `showSavingLabel` the saving label is shown in front of the title list.
  void LockMainWindow(bool showSavingLabel);
  void UnlockMainWindow();
  // Cycles the saving label's dots once a second while SaveInProgress is set.
  void StartSavingAnimation();
  // Caption of the saving label (a save sets it to "保存配置完毕！" at its end).
  void SetSavingLabelText(const QString& text);

  // Header object pressed (1..8), as a click on the header does.
  void PressHeaderObject(int object);

  // Hooks for the subsystems: run before the header leaves a page (the content page stores its
  // editor's text), and when the login object is pressed (opens the login window).
  void AddBeforeHeaderSwitchHook(std::function<void(int fromObject)> hook);
  void SetLoginRequestedHook(std::function<void()> hook);
  // Asked when the user answers Yes to "是否保存配置信息？"; returns true when a closing save was
  // started (the window then stays open until the save destroys it). Unset: Yes closes at once.
  void SetSaveOnCloseHook(std::function<bool()> hook);
  // Asked when closing with no current configuration (the save-as dialog); unset: close.
  void SetCloseWithoutConfigHook(std::function<void()> hook);

 signals:
  // The close was let through: the program ends.
  void closeAccepted();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void BuildStatusBar();
  void EnsureSavingLabel();
  void ShowTrayIcon();
  void OnSavingTick();

  AppState& state_;
  HeaderBar* header_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QLabel* statusParts_[3] = {};
  QPointer<QLabel> savingLabel_;
  QTimer* savingTimer_ = nullptr;
  int savingCounter_ = 0;
  QSystemTrayIcon* tray_ = nullptr;
  std::vector<std::function<void(int)>> beforeSwitchHooks_;
  std::function<void()> loginRequested_;
  std::function<bool()> saveOnClose_;
  std::function<void()> closeWithoutConfig_;
};

// Caption after the last "-" (empty when there is none): the notification-area tip.
[[nodiscard]] QString TrayTipFor(const QString& caption);

}  // namespace orvanta::ui

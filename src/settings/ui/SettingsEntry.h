// The ways to the window "设置": the button `设置_按钮` at the right end of the main window's status
// bar, on every page of the program, and AppState's seam OpenSettings, through which a panel that
// finds a setting missing offers the window. One window at a time: asking again brings the open
// one forward.
//
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include "settings/ui/SettingsWindow.h"

class QStatusBar;

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class NotifySettingsStore;
class RunNotifier;
class Shell;

class SettingsEntry : public QObject {
  Q_OBJECT
 public:
  // Adds the button to `statusBar` (the main window's) and sets state.seams.OpenSettings. The
  // shell's frame owns the entry and parents the window; a save reports in the shell's status.
  static SettingsEntry* Install(Shell& shell, QStatusBar& statusBar, AppState& state);

  // Shows the window (builds it when none is open) and returns it.
  SettingsWindow* Open();
  [[nodiscard]] SettingsWindow* Window() const { return window_; }
  // The tabs 发布 and 通知 edit `store`; "发送测试消息" sends through `notifier`. Both must
  // outlive the entry's windows.
  void SetNotify(NotifySettingsStore& store, RunNotifier& notifier) {
    notifyStore_ = &store;
    notifier_ = &notifier;
  }

 private:
  SettingsEntry(Shell& shell, AppState& state);

  Shell& shell_;
  AppState& state_;
  QPointer<SettingsWindow> window_;
  NotifySettingsStore* notifyStore_ = nullptr;
  RunNotifier* notifier_ = nullptr;
};

}  // namespace orvanta::ui

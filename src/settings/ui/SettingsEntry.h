// The ways to the window "设置": the button `设置_按钮` at the right end of the main window's
// status bar, on every page of the program, and Open, which the page wiring connects to the panels
// that offer the window when they find a setting missing. One window at a time: asking again brings
// the open one forward.
//
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <string>

#include "settings/ui/SettingsWindow.h"

class QStatusBar;

namespace orvanta {
class EndpointSettings;
}

namespace orvanta::ui {

class NotifySettingsStore;
class RunNotifier;
class Shell;

class SettingsEntry : public QObject {
  Q_OBJECT
 public:
  // Adds the button to `statusBar` (the main window's). The shell's frame owns the entry and
  // parents the window; a save reports in the shell's status. The window edits `settings` (see
  // SettingsWindow for the other two), which must outlive the entry.
  static SettingsEntry* Install(Shell& shell, QStatusBar& statusBar, EndpointSettings& settings,
                                std::string programDirectory, bool demoMode);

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
  SettingsEntry(Shell& shell, EndpointSettings& settings, std::string programDirectory,
                bool demoMode);

  Shell& shell_;
  EndpointSettings& settings_;
  std::string programDirectory_;
  bool demoMode_;
  QPointer<SettingsWindow> window_;
  NotifySettingsStore* notifyStore_ = nullptr;
  RunNotifier* notifier_ = nullptr;
};

}  // namespace orvanta::ui

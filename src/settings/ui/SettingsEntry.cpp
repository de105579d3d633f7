/*
 * Puts the settings button into the status bar and keeps at most one settings window. Install
 * creates the entry and wires the button's click to Open, which builds the window when there is
 * none and otherwise only brings it forward. The text of a successful save travels from the
 * window's signal to the shell's status.
 */
#include "settings/ui/SettingsEntry.h"

#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include "settings/ui/SettingsWindow.h"
#include "shell/NamedWidgets.h"
#include "shell/Shell.h"

namespace orvanta::ui {

SettingsEntry::SettingsEntry(Shell& shell, EndpointSettings& settings, std::string programDirectory,
                             bool demoMode)
    : QObject(&shell.Frame()),
      shell_(shell),
      settings_(settings),
      programDirectory_(std::move(programDirectory)),
      demoMode_(demoMode) {}

SettingsEntry* SettingsEntry::Install(Shell& shell, QStatusBar& statusBar,
                                      EndpointSettings& settings, std::string programDirectory,
                                      bool demoMode) {
  auto* entry = new SettingsEntry(shell, settings, std::move(programDirectory), demoMode);
  auto* button = Named<QToolButton>("设置_按钮", &statusBar);
  button->setText(QStringLiteral("设置"));
  button->setToolTip(QStringLiteral("门户网站、百度和阿里巴巴的网址，软件更新地址"));
  button->setIcon(statusBar.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  statusBar.addPermanentWidget(button);
  connect(button, &QToolButton::clicked, entry, [entry] { entry->Open(); });
  return entry;
}

SettingsWindow* SettingsEntry::Open() {
  // The window deletes itself on closing, which clears this QPointer, so the next call builds a
  // new one that reads the file again.
  if (!window_) {
    window_ = new SettingsWindow(settings_, programDirectory_, demoMode_, &shell_.Frame());
    // Pages are added only while building, so a SetNotify made with a window open shows in the
    // next window.
    if (notifyStore_ && notifier_) window_->AddNotifyPages(*notifyStore_, *notifier_);
    connect(window_, &SettingsWindow::saved, this,
            [this](const QString& message) { shell_.ShowStatus(message); });
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  return window_;
}

}  // namespace orvanta::ui

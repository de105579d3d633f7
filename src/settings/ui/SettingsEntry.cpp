#include "settings/ui/SettingsEntry.h"

#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

#include "settings/ui/SettingsWindow.h"
#include "shell/AppState.h"
#include "shell/NamedWidgets.h"
#include "shell/Shell.h"

namespace orvanta::ui {

SettingsEntry::SettingsEntry(Shell& shell, AppState& state)
    : QObject(&shell.Frame()), shell_(shell), state_(state) {}

SettingsEntry* SettingsEntry::Install(Shell& shell, QStatusBar& statusBar, AppState& state) {
  auto* entry = new SettingsEntry(shell, state);
  auto* button = Named<QToolButton>("设置_按钮", &statusBar);
  button->setText(QStringLiteral("设置"));
  button->setToolTip(QStringLiteral("门户网站、百度和阿里巴巴的网址，软件更新地址"));
  button->setIcon(statusBar.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  statusBar.addPermanentWidget(button);
  connect(button, &QToolButton::clicked, entry, [entry] { entry->Open(); });
  QPointer<SettingsEntry> alive(entry);
  state.seams.OpenSettings = [alive] {
    if (alive) alive->Open();
  };
  return entry;
}

SettingsWindow* SettingsEntry::Open() {
  if (!window_) {
    window_ = new SettingsWindow(state_, &shell_.Frame());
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

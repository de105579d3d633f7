/*
 * Checks a tool's settings and, if some are missing, asks whether to open the settings window.
 */
#include "tools/ui/PortalSettingsPrompt.h"

#include "market/MarketSession.h"
#include "shell/Dialogs.h"

namespace orvanta::ui {

QString RefuseWithoutPortalSettings(QWidget* parent, const MarketSession& session, PortalTool tool,
                                    const std::function<void()>& openSettings) {
  const QString refusal =
      QString::fromStdString(PortalToolRefusal(session.CurrentEndpoints(), tool));
  if (refusal.isEmpty()) return refusal;
  // The refusal is returned whatever the answer; an empty `openSettings` is skipped, as calling it
  // would throw.
  if (AskQuestion(parent, QStringLiteral("操作提示："),
                  refusal + QStringLiteral("。\n\n现在打开“设置”吗？")) == QMessageBox::Yes &&
      openSettings) {
    openSettings();
  }
  return refusal;
}

}  // namespace orvanta::ui

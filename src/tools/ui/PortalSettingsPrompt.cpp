/*
 * Works out the endpoint settings afresh on every call, puts a refusal to the seller as a
 * question, and returns the refusal text whatever the answer, so a caller stops even after Yes
 * opened the settings.
 */
#include "tools/ui/PortalSettingsPrompt.h"

#include "shell/AppState.h"
#include "shell/Dialogs.h"

namespace orvanta::ui {

Endpoints CurrentEndpoints(const AppState& state) {
  return state.endpointSettings.Effective(state.endpoints);
}

QString RefuseWithoutPortalSettings(QWidget* parent, AppState& state, PortalTool tool) {
  const QString refusal =
      QString::fromStdString(PortalToolRefusal(CurrentEndpoints(state), tool));
  if (refusal.isEmpty()) return refusal;
  // The question is asked even when no OpenSettings hook is set; Yes then opens nothing.
  if (AskQuestion(parent, QStringLiteral("操作提示："),
                  refusal + QStringLiteral("。\n\n现在打开“设置”吗？")) == QMessageBox::Yes &&
      state.seams.OpenSettings) {
    state.seams.OpenSettings();
  }
  return refusal;
}

}  // namespace orvanta::ui

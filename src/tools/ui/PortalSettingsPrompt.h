// The refusal of an offer tool whose portal settings are missing (PortalToolRefusal): a question
// that says what is missing and offers the window "设置" (Yes opens it, through AppState's seam).
// The caller then does nothing else: no row changes and no request goes out.
//
// GUI thread only.
#pragma once

#include <QString>

#include "tools/OfferActions.h"

class QWidget;

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

// The settings in effect now (the start's, with what the settings window saved since).
[[nodiscard]] Endpoints CurrentEndpoints(const AppState& state);

// Empty when `tool` may run; otherwise the refusal, after the question was answered.
[[nodiscard]] QString RefuseWithoutPortalSettings(QWidget* parent, AppState& state,
                                                  PortalTool tool);

}  // namespace orvanta::ui

// The refusal of an offer tool whose portal settings are missing (PortalToolRefusal): a question
// that says what is missing and offers the window "设置" (Yes calls `openSettings`). The caller
// then does nothing else: no row changes and no request goes out.
//
// GUI thread only.
#pragma once

#include <QString>
#include <functional>

#include "tools/OfferActions.h"

class QWidget;

namespace orvanta {
class MarketSession;
}

namespace orvanta::ui {

// Empty when `tool` may run with the settings in effect now; otherwise the refusal, after the
// question was answered.
[[nodiscard]] QString RefuseWithoutPortalSettings(QWidget* parent, const MarketSession& session,
                                                  PortalTool tool,
                                                  const std::function<void()>& openSettings);

}  // namespace orvanta::ui

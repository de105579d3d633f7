// What the login window reads from the marketplace's login page in `互联网浏览器2`: the login
// frame (the page's first iframe, which holds the login form), the error text that frame shows
// after a refused login, and where on the screen the frame and its captcha picture lie, so that
// the login window can stay clear of them; and the captcha picture itself, which the login window
// shows beside its own captcha box.
//
// The page is untrusted: texts are cut short and flattened, rectangles outside any sensible range
// count as missing. Every operation is asynchronous like the browser operations (BrowserOps.h);
// GUI thread only.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

#include "market/ui/BrowserOps.h"

namespace orvanta::ui {

class Browser;

// The document of the login page's first iframe; an empty handle when there is none.
void WithLoginFrame(Browser& browser, std::function<void(const DocumentHandle&)> done);

// The text of the login frame's error element (id "J_Message") while it is shown, flattened to
// one line of at most kMaxLoginErrorLength characters; empty when there is none.
inline constexpr int kMaxLoginErrorLength = 120;
void ReadLoginError(Browser& browser, std::function<void(const QString&)> done);

// The captcha picture (id "J_StandardCode_m") the login frame shows, as the page drew it; a null
// image while the frame shows none. Renewing clicks the page's picture first, which asks the
// marketplace for a new code, and answers with the new picture.
void ReadCaptchaPicture(Browser& browser, std::function<void(const QImage&)> done);
void RenewCaptchaPicture(Browser& browser, std::function<void(const QImage&)> done);

// Global screen rectangles of the login frame and of its captcha picture (id
// "J_StandardCode_m"); each is empty when the page does not show it.
struct LoginFrameAreas {
  QRect frame;
  QRect captcha;
};
void ReadLoginFrameAreas(Browser& browser, std::function<void(const LoginFrameAreas&)> done);

// The top-left corner for a window of `size` that lies wholly on `screen` and does not overlap
// `keepClear`: beside it on the right, else below, on the left, above; nothing when none fits.
[[nodiscard]] std::optional<QPoint> PlaceClearOf(const QRect& keepClear, const QSize& size,
                                                 const QRect& screen);

}  // namespace orvanta::ui

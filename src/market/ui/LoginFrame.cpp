#include "market/ui/LoginFrame.h"

#include <QPointer>
#include <QVariantList>
#include <QWebEnginePage>
#include <algorithm>
#include <cmath>

#include "market/ui/Browser.h"

namespace orvanta::ui {
namespace {

// Pixels between the window and what it keeps clear of.
constexpr int kGap = 8;
// Beyond this a page's coordinate is nonsense.
constexpr double kMaxCoordinate = 100000;

// [left, top, width, height] of an element's box in its document's viewport, or null.
const QString kFrameBox = QStringLiteral(
    "(function(){var f=document.body&&document.body.getElementsByTagName('iframe')[0];"
    "if(!f)return null;var r=f.getBoundingClientRect();"
    "return [r.left+f.clientLeft,r.top+f.clientTop,r.width,r.height];})()");
// A hidden element has zero offset sizes and yields null. The coordinates are relative to the
// iframe's own viewport, not to the outer page.
const QString kCaptchaBox = QStringLiteral(
    "(function(){var e=document.getElementById('J_StandardCode_m');"
    "if(!e||!e.offsetWidth||!e.offsetHeight)return null;var r=e.getBoundingClientRect();"
    "return [r.left,r.top,r.width,r.height];})()");
const QString kErrorText = QStringLiteral(
    "(function(){var e=document.getElementById('J_Message');"
    "return e&&e.offsetWidth&&e.offsetHeight?String(e.innerText):'';})()");

// The page's box as numbers, when they are four sensible ones.
std::optional<QRectF> Box(const QVariant& value) {
  const QVariantList list = value.toList();
  // A script that returned null arrives here as an empty list and so counts as missing.
  if (list.size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = list[i].toDouble(&ok);
    if (!ok || !std::isfinite(v[i]) || std::abs(v[i]) > kMaxCoordinate) return std::nullopt;
  }
  if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
  return QRectF(v[0], v[1], v[2], v[3]);
}

// A box in the browser's page (CSS pixels) on the screen.
QRect OnScreen(const Browser& browser, const QRectF& box) {
  // With a zoom of 1.5, a 200 by 60 box at (100, 40) starts 150 right and 60 down from the
  // browser's corner and measures 300 by 90.
  const double zoom = browser.page() ? browser.page()->zoomFactor() : 1.0;
  const QPoint topLeft =
      browser.mapToGlobal(QPointF(box.left() * zoom, box.top() * zoom)).toPoint();
  return QRect(topLeft, QSize(qRound(box.width() * zoom), qRound(box.height() * zoom)));
}

}  // namespace

void WithLoginFrame(Browser& browser, std::function<void(const DocumentHandle&)> done) {
  ElementByTag(BrowserDocument(browser), QStringLiteral("iframe"), 0,
               [done = std::move(done)](const ElementHandle& frameElement) {
                 IframeDocument(frameElement, [done](bool ok, const DocumentHandle& frame) {
                   // The caller hears back in both cases; on failure it gets an empty handle.
                   done(ok ? frame : DocumentHandle{});
                 });
               });
}

void ReadLoginError(Browser& browser, std::function<void(const QString&)> done) {
  WithLoginFrame(browser, [done = std::move(done)](const DocumentHandle& frame) {
    EvalPageScript(frame, kErrorText, [done](const QVariant& value) {
      // The first cut, at 480 characters, bounds the work of simplified() and leaves room for
      // whitespace that it collapses; the second enforces the final 120.
      QString text = value.toString().left(kMaxLoginErrorLength * 4).simplified();
      done(text.left(kMaxLoginErrorLength));
    });
  });
}

namespace {

const QString kCaptchaId = QStringLiteral("J_StandardCode_m");

// The picture of a captcha element the page shows (a hidden one is no captcha to read).
void ShownPicture(const ElementHandle& picture, std::function<void(const QImage&)> done) {
  ElementProperty(picture, QStringLiteral("offsetWidth"), [picture, done](const QVariant& width) {
    if (width.toDouble() <= 0) {
      done(QImage());
      return;
    }
    ElementPicture(picture, done);
  });
}

}  // namespace

void ReadCaptchaPicture(Browser& browser, std::function<void(const QImage&)> done) {
  WithLoginFrame(browser, [done = std::move(done)](const DocumentHandle& frame) {
    ElementById(frame, kCaptchaId,
                [done](const ElementHandle& picture) { ShownPicture(picture, done); });
  });
}

void RenewCaptchaPicture(Browser& browser, std::function<void(const QImage&)> done) {
  WithLoginFrame(browser, [done = std::move(done)](const DocumentHandle& frame) {
    ElementById(frame, kCaptchaId, [done](const ElementHandle& picture) {
      ClickElement(picture, [picture, done](bool) { ShownPicture(picture, done); });
    });
  });
}

void ReadLoginFrameAreas(Browser& browser, std::function<void(const LoginFrameAreas&)> done) {
  // The browser can be destroyed between the asynchronous steps, so each step checks this pointer
  // before using it.
  QPointer<Browser> target(&browser);
  EvalPageScript(BrowserDocument(browser), kFrameBox,
                 [target, done = std::move(done)](const QVariant& frameValue) {
                   const std::optional<QRectF> frameBox = Box(frameValue);
                   if (!target || !frameBox) {
                     done({});
                     return;
                   }
                   WithLoginFrame(*target, [target, frameBox, done](const DocumentHandle& frame) {
                     EvalPageScript(frame, kCaptchaBox,
                                    [target, frameBox, done](const QVariant& captchaValue) {
                                      if (!target) {
                                        done({});
                                        return;
                                      }
                                      LoginFrameAreas areas;
                                      areas.frame = OnScreen(*target, *frameBox);
                                      if (std::optional<QRectF> c = Box(captchaValue)) {
                                        // The captcha box is relative to the iframe, so the
                                        // frame's corner is added before conversion: a frame at
                                        // (300, 200) and a picture at (20, 80) give (320, 280).
                                        areas.captcha =
                                            OnScreen(*target, c->translated(frameBox->topLeft()));
                                      }
                                      done(areas);
                                    });
                   });
                 });
}

std::optional<QPoint> PlaceClearOf(const QRect& keepClear, const QSize& size, const QRect& screen) {
  if (keepClear.isEmpty() || size.isEmpty()) return std::nullopt;
  // Along the side it sits on, the window lines up with the area as far as the screen allows.
  auto clampX = [&](int x) {
    // QRect::right() is left + width - 1, hence the + 1. On a screen 1920 wide starting at 0, a
    // window 400 wide is held to x <= 1520. If the window is wider than the screen, the left edge
    // wins and the contains() test below rejects it.
    return std::max(screen.left(), std::min(x, screen.right() + 1 - size.width()));
  };
  auto clampY = [&](int y) {
    return std::max(screen.top(), std::min(y, screen.bottom() + 1 - size.height()));
  };
  // Listed in order of preference. Only the coordinate along the shared side is clamped; the other
  // keeps its gap. An area with left 100 and width 300 has right() 399, so the first candidate
  // starts at x = 408.
  const QPoint candidates[] = {
      {keepClear.right() + 1 + kGap, clampY(keepClear.top())},
      {clampX(keepClear.left()), keepClear.bottom() + 1 + kGap},
      {keepClear.left() - kGap - size.width(), clampY(keepClear.top())},
      {clampX(keepClear.left()), keepClear.top() - kGap - size.height()},
  };
  for (const QPoint& p : candidates) {
    const QRect placed(p, size);
    // An empty screen rectangle contains nothing, so the result is then nullopt.
    if (screen.contains(placed) && !placed.intersects(keepClear)) return p;
  }
  return std::nullopt;
}

}  // namespace orvanta::ui

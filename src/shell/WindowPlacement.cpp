/*
 * Stores the window's normal geometry and maximised flag in QSettings and applies them at the next
 * start. PlacedGeometry decides from plain rectangles whether the saved place can still be
 * reached, so it needs no real screens. Demo mode has its own settings, so it does not move the
 * normal window.
 */
#include "shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace orvanta::ui {
namespace {

const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
const QString kMaximizedKey = QStringLiteral("MainWindow/maximized");
// The window's top band, where it is grabbed to be moved, and how much of it must lie on a
// screen for the seller to reach it.
constexpr int kTopBand = 30;
constexpr int kGrabWidth = 100;
constexpr int kGrabHeight = 10;

// Set through testing::SetPlacementFolder. While it is not empty, settings go to an INI file in
// that folder instead of the user's own store.
QString& PlacementFolderOverride() {
  static QString folder;
  return folder;
}

std::unique_ptr<QSettings> OpenSettings(bool demo) {
  const QString application = demo ? QStringLiteral("Orvanta-demo") : QStringLiteral("Orvanta");
  if (!PlacementFolderOverride().isEmpty())
    return std::make_unique<QSettings>(PlacementFolderOverride() + u'/' + application + ".ini",
                                       QSettings::IniFormat);
  return std::make_unique<QSettings>(QStringLiteral("Orvanta"), application);
}

}  // namespace

QRect PlacedGeometry(const QRect& saved, const QSize& defaultSize, const QList<QRect>& screens,
                     const QRect& primary) {
  if (saved.isValid()) {
    const QRect top(saved.left(), saved.top(), saved.width(), std::min(kTopBand, saved.height()));
    for (const QRect& screen : screens) {
      const QRect on = top.intersected(screen);
      // On a 1920 wide screen, a 960 wide window saved at x 1800 shows 120 pixels of its band and
      // is kept; at x 1900 only 20 remain, and it is centred instead. The std::min lets a window
      // smaller than the limits pass when it is fully visible.
      if (on.width() >= std::min(kGrabWidth, top.width()) &&
          on.height() >= std::min(kGrabHeight, top.height()))
        return saved;
    }
  }
  QRect centred(QPoint(), defaultSize);
  centred.moveCenter(primary.center());
  // A screen smaller than the window: its top left corner stays reachable.
  centred.moveTo(std::max(centred.left(), primary.left()), std::max(centred.top(), primary.top()));
  return centred;
}

void RestorePlacement(QWidget& window, bool demo) {
  auto settings = OpenSettings(demo);
  const QRect saved = settings->value(kGeometryKey).toRect();
  // Nothing saved yet: the window keeps the size its constructor gave it.
  if (saved.isNull()) return;
  QList<QRect> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
  QScreen* primary = QGuiApplication::primaryScreen();
  window.setGeometry(PlacedGeometry(saved, window.size(), screens,
                                    primary ? primary->availableGeometry() : QRect()));
  // Set after the geometry, so leaving the maximised state returns to the restored place.
  if (settings->value(kMaximizedKey).toBool())
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void SavePlacement(const QWidget& window, bool demo) {
  // A maximised window's own geometry is the whole screen; the normal one is where it returns to.
  QRect normal = window.normalGeometry();
  if (!normal.isValid()) normal = window.geometry();
  auto settings = OpenSettings(demo);
  settings->setValue(kGeometryKey, normal);
  settings->setValue(kMaximizedKey, bool(window.windowState() & Qt::WindowMaximized));
}

namespace testing {
void SetPlacementFolder(const QString& folder) {
  PlacementFolderOverride() = folder;
}
}  // namespace testing

}  // namespace orvanta::ui

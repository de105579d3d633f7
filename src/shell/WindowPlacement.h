// Where the main window sat and how large it was, kept per user between runs. It belongs to this
// desk, not to the seller's configurations, so it lives in the user's settings folder
// (QSettings "Orvanta"/"Orvanta"), never in dat.db; the demo keeps its own file, so trying the
// demo never moves the real window.
//
// GUI thread only.
#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace orvanta::ui {

// Where a window goes whose last normal geometry was `saved`: there, when its top band (where
// the title bar is grabbed) lies at least partly on one of the `screens` (their available
// areas); otherwise `defaultSize` centred on `primary` (kept inside it when it is smaller).
[[nodiscard]] QRect PlacedGeometry(const QRect& saved, const QSize& defaultSize,
                                   const QList<QRect>& screens, const QRect& primary);

// Puts the hidden `window` where it was last time (and maximised when it was); leaves it as it
// is when nothing was saved. The window's current size is its default size.
void RestorePlacement(QWidget& window, bool demo);
// Remembers the window's normal geometry and whether it is maximised.
void SavePlacement(const QWidget& window, bool demo);

namespace testing {
// Keeps the placements in this folder ("Orvanta.ini", "Orvanta-demo.ini") instead of the user's
// settings (empty: the user's again).
void SetPlacementFolder(const QString& folder);
}  // namespace testing

}  // namespace orvanta::ui

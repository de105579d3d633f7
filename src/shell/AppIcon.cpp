/*
 * Paints a white ring on an orange rounded square at each listed size and gathers the pixmaps in
 * one QIcon.
 */
#include "shell/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace orvanta::ui {

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, QColor(0xff, 0x8a, 0x3d));
    g.setColorAt(1, QColor(0xe0, 0x5a, 0x10));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    // The half-pixel inset keeps the antialiased edge inside the pixmap: at 16 it runs from 0.5 to
    // 15.5.
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size * 0.22, size * 0.22);
    p.setPen(QPen(Qt::white, size * 0.12));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(size * 0.24, size * 0.24, size * 0.52, size * 0.52));
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace orvanta::ui

/*
 * Lays out a fixed-size start-up window by hand: a border label, a progress bar and a status label
 * over a gradient and title painted in paintEvent. The setters change the child widgets directly,
 * and the getters read the values back from them.
 */
#include "shell/SplashWindow.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace orvanta::ui {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
  setObjectName(QStringLiteral("SplashWindow"));
  setFixedSize(380, 119);
  frame_ = new QLabel(this);
  frame_->setObjectName(QStringLiteral("标签1"));
  frame_->setFrameShape(QFrame::Box);
  frame_->setGeometry(1, 1, width() - 1, height() - 1);
  // The transparent background lets the painted gradient and title show through the label, which
  // covers nearly the whole window.
  frame_->setStyleSheet(QStringLiteral("border:1px solid #c8d0dc;background:transparent;"));

  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("进度条"));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setGeometry(30, 32, 320, 24);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("状态通知_标签"));
  status_->setGeometry(32, 67, 289, 24);

  // Centres on the area left free by the task bar. With 1920 x 1040 free at the origin, (959, 519)
  // minus (189, 59) places the corner at (770, 460).
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void SplashWindow::SetProgress(int percent) {
  // QProgressBar ignores values outside its range, so 120 is turned into 100 instead of being
  // lost.
  bar_->setValue(std::clamp(percent, 0, 100));
}
void SplashWindow::SetStatusText(const QString& text) {
  status_->setText(text);
}
int SplashWindow::Progress() const {
  return bar_->value();
}
QString SplashWindow::StatusText() const {
  return status_->text();
}

void SplashWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(0xfb, 0xfc, 0xfe));
  g.setColorAt(1, QColor(0xe9, 0xee, 0xf5));
  p.fillRect(rect(), g);
  p.setPen(QColor(0xe0, 0x5a, 0x10));
  QFont f = font();
  f.setPixelSize(15);
  f.setBold(true);
  p.setFont(f);
  // Ends above the progress bar, which starts at y 32.
  p.drawText(QRect(30, 6, 320, 22), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Orvanta · 阿里巴巴批量发布"));
}

}  // namespace orvanta::ui

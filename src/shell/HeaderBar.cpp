/*
 * Draws the header's row of clickable objects and turns mouse movement into hover pictures.
 * ObjectEntered, ObjectLeft and Select all go through SetPicture, which stores the picture and
 * asks for a repaint of that object alone; paintEvent then draws from the stored pictures. A press
 * only emits objectPressed, and the selection moves when Select is called. Hit testing and
 * painting both take their rectangles from ObjectRect, so they agree at any width.
 */
#include "shell/HeaderBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace orvanta::ui {
namespace {

// Objects count from 1, so entry 0 is a filler. Object i spans kX[i] to kSeparatorX[i - 1] in
// design pixels: object 1 ends at 119 and object 2 starts at 122, leaving a 3-pixel gap for the
// separator line.
constexpr int kX[HeaderBar::kObjects + 1] = {0, 0, 122, 242, 365, 488, 611, 734, 857};
constexpr int kSeparatorX[] = {119, 239, 362, 485, 608, 731, 854};
const char* const kCaptions[HeaderBar::kObjects + 1] = {"",         "发布信息", "标题设置",
                                                        "内容管理", "图片设置", "段落设置",
                                                        "参数设置", "排名优化", "用户登录"};

// One glyph per object, drawn as simple vector shapes: the header reads at a glance without
// depending on bitmap artwork.
void DrawGlyph(QPainter& p, int object, const QRectF& box, const QColor& color) {
  p.save();
  p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QRectF b = box.adjusted(2, 2, -2, -2);
  switch (object) {
    case 1: {  // paper plane: publish
      QPainterPath path;
      path.moveTo(b.left(), b.center().y());
      path.lineTo(b.right(), b.top());
      path.lineTo(b.center().x(), b.bottom());
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case 2:  // lines of text: titles
      for (int i = 0; i < 3; ++i) {
        // In the 18-pixel box that paintEvent passes, b is 14 high, so the lines lie 2, 7 and 12
        // below its top; the last one is 5 shorter.
        qreal y = b.top() + 2 + i * (b.height() - 4) / 2;
        p.drawLine(QPointF(b.left(), y), QPointF(b.right() - (i == 2 ? 5 : 0), y));
      }
      break;
    case 3:  // document: content
      p.drawRoundedRect(b.adjusted(2, 0, -2, 0), 2, 2);
      p.drawLine(QPointF(b.left() + 5, b.center().y()), QPointF(b.right() - 5, b.center().y()));
      break;
    case 4:  // picture frame with a hill
      p.drawRoundedRect(b, 2, 2);
      p.drawLine(QPointF(b.left() + 2, b.bottom() - 2), QPointF(b.center().x(), b.center().y()));
      p.drawLine(QPointF(b.center().x(), b.center().y()), QPointF(b.right() - 2, b.bottom() - 2));
      break;
    case 5:  // paragraph mark
      p.drawEllipse(QRectF(b.left() + 2, b.top(), b.width() / 2, b.height() / 2));
      p.drawLine(QPointF(b.center().x() + 2, b.top()), QPointF(b.center().x() + 2, b.bottom()));
      p.drawLine(QPointF(b.right() - 2, b.top()), QPointF(b.right() - 2, b.bottom()));
      break;
    case 6:  // sliders: parameters
      for (int i = 0; i < 2; ++i) {
        qreal y = b.top() + 4 + i * (b.height() - 8);
        p.drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
        p.drawEllipse(QPointF(i ? b.right() - 5 : b.left() + 5, y), 2.5, 2.5);
      }
      break;
    case 7:  // rising bars: ranking
      for (int i = 0; i < 3; ++i) {
        qreal h = (i + 1) * b.height() / 3;
        p.drawRect(QRectF(b.left() + i * b.width() / 3 + 1, b.bottom() - h, b.width() / 3 - 3, h));
      }
      break;
    case 8:  // person: login
      p.drawEllipse(QRectF(b.center().x() - 4, b.top(), 8, 8));
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
      // is the upper half of the ellipse: the shoulders.
      p.drawArc(QRectF(b.left() + 1, b.top() + 10, b.width() - 2, b.height()), 0, 180 * 16);
      break;
  }
  p.restore();
}

}  // namespace

HeaderBar::HeaderBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("动画框1"));
  // Without tracking, move events arrive only while a button is held, and hovering would show
  // nothing.
  setMouseTracking(true);
  setFixedHeight(45);
  setMinimumWidth(960);
  pictures_.fill(Picture::Normal);
  // At creation object 1 shows its selected picture although nothing is recorded as selected.
  pictures_[1] = Picture::Selected;
}

HeaderBar::Picture HeaderBar::PictureOf(int object) const {
  if (object < 1 || object > kObjects) return Picture::Normal;
  return pictures_[object];
}

int HeaderBar::PageOf(int object) {
  // Objects 1 to 7 give pages 0 to 6; object 8 shares page 5 with object 6.
  return object == 8 ? 5 : object - 1;
}

int HeaderBar::Spread(int designX) const {
  // A widget narrower than the design keeps the design positions instead of squeezing them; at
  // twice the design width, 122 becomes 244.
  const int w = std::max(width(), int(kDesignWidth));
  return designX * w / kDesignWidth;
}

QRect HeaderBar::ObjectRect(int object) const {
  if (object < 1 || object > kObjects) return {};
  int left = Spread(kX[object]);
  // The last object has no separator after it, so it runs to the design's right edge.
  int right = Spread(object < kObjects ? kSeparatorX[object - 1] : kDesignWidth);
  return QRect(left, 0, right - left, 45);
}

void HeaderBar::SetPicture(int object, Picture p) {
  // Objects 3 and 8 show their selected picture as their hover picture.
  if (p == Picture::Hover && (object == 3 || object == 8)) p = Picture::Selected;
  // Compared after the substitution above, so hovering over object 3 while it is selected causes
  // no repaint. The index is not checked here: callers pass 1 to kObjects.
  if (pictures_[object] == p) return;
  pictures_[object] = p;
  update(ObjectRect(object));
}

void HeaderBar::ObjectEntered(int object) {
  if (object < 1 || object > kObjects) return;
  SetPicture(object, object == selected_ ? Picture::Selected : Picture::Hover);
}

void HeaderBar::ObjectLeft(int object) {
  if (object < 1 || object > kObjects) return;
  // Decided by selected_ and not by the stored picture, since objects 3 and 8 may show the
  // selected picture merely because the mouse was over them.
  SetPicture(object, object == selected_ ? Picture::Selected : Picture::Normal);
}

void HeaderBar::Select(int object) {
  if (object < 1 || object > kObjects) return;
  selected_ = object;
  for (int i = 1; i <= kObjects; ++i)
    SetPicture(i, i == object ? Picture::Selected : Picture::Normal);
}

int HeaderBar::ObjectAt(QPoint p) const {
  for (int i = 1; i <= kObjects; ++i)
    if (ObjectRect(i).contains(p)) return i;
  // Zero stands for no object, as in the gaps between them; the mouse handlers rely on it being
  // false.
  return 0;
}

void HeaderBar::mouseMoveEvent(QMouseEvent* e) {
  int at = ObjectAt(e->position().toPoint());
  // Moves within one object stop here, so entering and leaving are each handled once per crossing.
  if (at == hovered_) return;
  if (hovered_) ObjectLeft(hovered_);
  hovered_ = at;
  if (hovered_) ObjectEntered(hovered_);
}

void HeaderBar::leaveEvent(QEvent*) {
  // No move event follows once the mouse is outside, so the hover picture has to be taken back
  // here.
  if (hovered_) ObjectLeft(hovered_);
  hovered_ = 0;
}

void HeaderBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (int at = ObjectAt(e->position().toPoint())) emit objectPressed(at);
}

void HeaderBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient base(0, 0, 0, height());
  base.setColorAt(0, QColor(0x2b, 0x3a, 0x55));
  base.setColorAt(1, QColor(0x1d, 0x27, 0x3b));
  p.fillRect(rect(), base);

  QFont f = font();
  f.setPixelSize(14);
  f.setBold(true);
  p.setFont(f);
  for (int i = 1; i <= kObjects; ++i) {
    QRectF r = ObjectRect(i);
    QColor text(0xc9, 0xd3, 0xe3);
    switch (pictures_[i]) {
      case Picture::Selected: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0xff, 0x8a, 0x3d));
        g.setColorAt(1, QColor(0xf0, 0x6a, 0x1a));
        p.fillRect(r.adjusted(0, 4, 0, 0), g);
        text = Qt::white;
        break;
      }
      case Picture::Hover:
        p.fillRect(r.adjusted(0, 4, 0, 0), QColor(255, 255, 255, 38));
        text = Qt::white;
        break;
      case Picture::Normal:
        break;
    }
    // Glyph and caption keep their design layout, centred in an object wider than designed.
    const int designWidth = (i < kObjects ? kSeparatorX[i - 1] : int(kDesignWidth)) - kX[i];
    // At twice the design width object 1 is 238 wide instead of 119, so the inset is 59.5 and the
    // glyph starts at 69.5.
    const qreal inset = std::max(0.0, (r.width() - designWidth) / 2);
    QRectF glyph(r.left() + inset + 10, r.center().y() - 9, 18, 18);
    DrawGlyph(p, i, glyph, text);
    p.setPen(text);
    p.drawText(r.adjusted(inset + 32, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromUtf8(kCaptions[i]));
  }
  p.setPen(QPen(QColor(255, 255, 255, 50), 1));
  for (int x : kSeparatorX) {
    // Half of the 3-pixel gap: at design width the first line lies at 120.5, the centre of a pixel
    // column, which keeps a 1-pixel pen sharp.
    const qreal at = Spread(x) + 1.5;
    p.drawLine(QPointF(at, 9), QPointF(at, 36));
  }
}

}  // namespace orvanta::ui

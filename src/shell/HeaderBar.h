// The picture header of the main window (`动画框1`): eight page objects and seven separators that
// act as the page selector. Objects report entered / left / pressed; the header keeps which
// picture each object shows. At the design width (960) the objects sit at their design places;
// a wider header (a maximised window) spreads them over its whole width in the same proportions,
// so the last one ends at the right edge instead of leaving an empty band. The artwork is drawn
// with QPainter at paint time, so it stays crisp at any device pixel ratio. GUI thread only.
#pragma once

#include <QWidget>
#include <array>

namespace orvanta::ui {

class HeaderBar : public QWidget {
  Q_OBJECT
 public:
  enum class Picture { Normal, Hover, Selected };
  static constexpr int kObjects = 8;
  static constexpr int kDesignWidth = 960;

  explicit HeaderBar(QWidget* parent = nullptr);

  // Picture shown by object 1..8. Objects 3 and 8 have no hover picture of their own: their
  // hover picture is their selected picture, so they report Selected while hovered.
  [[nodiscard]] Picture PictureOf(int object) const;
  // The object clicked last; 0 while none has been clicked.
  [[nodiscard]] int SelectedObject() const { return selected_; }
  // Page that object 1..8 selects (object 8 selects page 5).
  [[nodiscard]] static int PageOf(int object);
  // Where object 1..8 lies in the header at its current width.
  [[nodiscard]] QRect ObjectRect(int object) const;

  // The header events, also callable directly (tests, keyboard access).
  void ObjectEntered(int object);
  void ObjectLeft(int object);
  // Marks `object` selected and every other page object normal.
  void Select(int object);

 signals:
  // Left button pressed on object 1..8. The main window decides what happens.
  void objectPressed(int object);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  [[nodiscard]] int ObjectAt(QPoint p) const;
  // A design x coordinate at the current width.
  [[nodiscard]] int Spread(int designX) const;
  void SetPicture(int object, Picture p);

  std::array<Picture, kObjects + 1> pictures_{};
  int selected_ = 0;
  int hovered_ = 0;
};

}  // namespace orvanta::ui

// `SplashWindow`: the caption-less start-up window (380 x 119) with the load progress bar and a
// status label. It covers the time in which the current configuration loads. GUI thread only.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace orvanta::ui {

class SplashWindow : public QWidget {
  Q_OBJECT
 public:
  explicit SplashWindow(QWidget* parent = nullptr);
  void SetProgress(int percent);
  void SetStatusText(const QString& text);
  [[nodiscard]] int Progress() const;
  [[nodiscard]] QString StatusText() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QLabel* frame_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace orvanta::ui

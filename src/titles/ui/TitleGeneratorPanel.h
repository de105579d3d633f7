// The "标题设置" page: the title pattern `标题格式_编辑框`, the word lists `字符1_编辑框` ..
// `字符3_编辑框`, the placeholder buttons and `加入标题列表_按钮`, which generates the titles on a
// pool thread (the button stays disabled until it is done).
//
// GUI thread only; the generation itself runs elsewhere and reports through PostToUi.
#pragma once

#include <QWidget>
#include <atomic>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class MainWindow;

class TitleGeneratorPanel : public QWidget {
  Q_OBJECT
 public:
  TitleGeneratorPanel(MainWindow& window, AppState& state, QWidget* parent = nullptr);

  // `加入标题列表_按钮`: starts the generation (ignored while one runs).
  void StartGeneration();
  [[nodiscard]] bool Generating() const { return generating_; }

 private:
  void SetCountCaption(size_t rows);

  MainWindow& window_;
  AppState& state_;
  QLineEdit* pattern_ = nullptr;
  QPlainTextEdit* words_[3] = {};
  QPushButton* generate_ = nullptr;
  bool generating_ = false;
};

}  // namespace orvanta::ui

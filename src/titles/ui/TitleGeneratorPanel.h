// The "标题设置" page: the title pattern `标题格式_编辑框`, the word lists `字符1_编辑框` ..
// `字符3_编辑框`, the placeholder buttons and `加入标题列表_按钮`, which generates the titles on a
// worker of the shell's pool (the button stays disabled until it is done).
//
// GUI thread only; the generation itself runs on the worker, reports its progress through
// PostToUi and its end as a completion callback. Destroying the panel waits for a running
// generation.
#pragma once

#include <QWidget>

#include "shell/WorkerThreads.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvanta {
class TitleList;
}

namespace orvanta::ui {

class Shell;
class TitleListPanel;

class TitleGeneratorPanel : public QWidget {
  Q_OBJECT
 public:
  // `titles`: the list the generated titles go to, whose count label shows the progress.
  TitleGeneratorPanel(Shell& window, TitleList& list, TitleListPanel& titles,
                      QWidget* parent = nullptr);

  // `加入标题列表_按钮`: starts the generation (ignored while one runs).
  void StartGeneration();
  [[nodiscard]] bool Generating() const { return generating_; }

  // `标题格式_编辑框` and `字符1_编辑框` .. `字符3_编辑框`, which the configuration stores.
  [[nodiscard]] QLineEdit& Pattern() const { return *pattern_; }
  [[nodiscard]] QPlainTextEdit& Words(int i) const { return *words_[i]; }

 private:
  void SetCountCaption(size_t rows);
  // The generation's end, back on the GUI thread.
  void GenerationFinished(size_t added, size_t marked);

  Shell& window_;
  TitleList& list_;
  TitleListPanel& titles_;
  QLineEdit* pattern_ = nullptr;
  QPlainTextEdit* words_[3] = {};
  QPushButton* generate_ = nullptr;
  bool generating_ = false;
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui

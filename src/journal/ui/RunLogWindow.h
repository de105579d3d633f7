// The window "运行日志" of 发布记录: the newest events of the publishing runs (start, pause with
// its reason, cool-down end, resume, end with its counts, a notice that could not be sent), one
// row each, newest first, at most kShownEvents. Read on a worker each time it is opened or
// "刷新" is pressed; the window never waits for the database.
//
// A top-level window owned by the journal window; it shares the store with the run's writer.
// GUI thread only.
#pragma once

#include <QWidget>
#include <memory>

#include "shell/WorkerThreads.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace orvanta {
class RunLogStore;
}

namespace orvanta::ui {

class RunLogWindow final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShownEvents = 500;

  RunLogWindow(std::shared_ptr<RunLogStore> store, QWidget* parent);
  ~RunLogWindow() override;

  // Shows the window (or brings it forward) with the events read afresh.
  void Open();
  // Reads the events again.
  void Refresh();

 signals:
  // A read has ended and the list shows it (or the failure).
  void shown();

 private:
  std::shared_ptr<RunLogStore> store_;
  QTableWidget* table_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* refresh_ = nullptr;
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui

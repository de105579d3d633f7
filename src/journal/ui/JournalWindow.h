// The window "发布记录": the publish journal as a table the seller can filter by date range,
// outcome and text (applied as they type), with its count, a bar chart of the last 30 days, CSV
// export, a detail dialog on double-click, clearing (asked first), and the entry point of the
// live check (核对上线), which another part of the program carries out: the window only asks for
// it with the period shown and shows the marks it left.
//
// Every read and write of the store runs on worker threads; the window stays responsive with a
// million entries. A top-level window owned by the shell's frame; the page wiring opens it and
// keeps it for the next opening. GUI thread only.
#pragma once

#include <QDate>
#include <QMetaType>
#include <QWidget>
#include <memory>

#include "journal/JournalStore.h"
#include "journal/ResendPlan.h"
#include "shell/WorkerThreads.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

Q_DECLARE_METATYPE(orvanta::JournalFilter)

namespace orvanta {
class RunLogStore;
}

namespace orvanta::ui {

class JournalChart;
class JournalModel;
class RunLogWindow;

class JournalWindow final : public QWidget {
  Q_OBJECT
 public:
  // How long the text filter waits after the last key before it reads the store.
  static constexpr int kTextDelayMs = 300;

  JournalWindow(JournalStore& store, QWidget* parent = nullptr);
  ~JournalWindow() override;

  // Shows the window (or brings it forward) with the rows and the chart read afresh.
  void Open();

  // The filter the controls describe now.
  [[nodiscard]] JournalFilter CurrentFilter() const;
  [[nodiscard]] JournalModel& Model() const { return *model_; }
  [[nodiscard]] JournalChart& Chart() const { return *chart_; }

  // "运行日志" opens the log of the runs read from `log`; without one the button stays hidden.
  void SetRunLog(std::shared_ptr<RunLogStore> log);

 public slots:
  // Reads the rows again: the live check has left its marks (上线核对, 信息编号).
  void ShowLiveMarks();
  // Reads the rows and the chart again (new entries were written).
  void Refresh();
  // The window's own status line (发布记录_提示_标签): the window covers the main window's
  // status bar, so work it started (the live check) reports here too.
  void ShowStatusLine(const QString& text);

 signals:
  // "核对上线" was pressed: check the entries of `period` (the date range shown; no outcome or
  // text condition) against the offer list.
  void liveCheckRequested(orvanta::JournalFilter period);
  // An export has ended; `ok` false when it failed (the seller was told why).
  void exportFinished(bool ok);
  // A clear has ended and the rows and chart are being read again.
  void cleared();
  // "重新发布选中" (the selected positions) or "重新发布全部失败" (no positions) was pressed.
  void resendRequested(const orvanta::ResendChoice& choice);

 private:
  void BuildControls();
  void ApplyFilter();
  void ExportCsv();
  void ClearJournal();
  void OpenDetail(int row);
  void ShowCount(qint64 count);
  // The default range (the last 30 days) moves on with the calendar until the seller sets one.
  void FollowToday();
  // The table's selection as runs of positions (no per-row indexes: a million may be selected).
  [[nodiscard]] ResendChoice SelectedChoice() const;

  JournalStore& store_;
  JournalModel* model_ = nullptr;
  JournalChart* chart_ = nullptr;
  QTableView* table_ = nullptr;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QComboBox* outcome_ = nullptr;
  QLineEdit* text_ = nullptr;
  QTimer* textDelay_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* message_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* liveCheck_ = nullptr;
  QPushButton* resendSelected_ = nullptr;
  QPushButton* resendFailed_ = nullptr;
  // The log of the runs: its button, its store, its window (made at the first press).
  QPushButton* runLogButton_ = nullptr;
  std::shared_ptr<RunLogStore> runLog_;
  RunLogWindow* runLogWindow_ = nullptr;
  QDate rangeDay_;         // the "today" of the default range; null once the seller chose dates
  int keepScroll_ = -1;    // where the view stood before a refresh of the same filter
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui

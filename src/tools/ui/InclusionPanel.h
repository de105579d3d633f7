// The page "收录查询" of `选择夹2`: a keyword (`编辑框1`), the query button, the result list
// `收录查询_超级列表框` with one row per finished query (date, keyword and five counts), and the
// period box `组合框1` that decides which search page a click in the list opens in the system's
// browser: for the clicked row's keyword, or beside the rows for the keyword typed. An empty
// keyword is refused with a message; so are the query and the search page without the portal's
// settings, with the offer to open the window "设置".
//
// One query at a time: the button is disabled until its worker ends.
//
// Thread-safety: a widget, GUI thread only; its worker reaches it only through PostToUi and is
// joined when it is destroyed.
#pragma once

#include <QWidget>

#include "shell/WorkerThreads.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvanta {
class MarketSession;
}

namespace orvanta::ui {

class Shell;

class InclusionPanel : public QWidget {
  Q_OBJECT
 public:
  // `session` must outlive the panel.
  InclusionPanel(Shell& shell, MarketSession& session, QWidget* parent = nullptr);

  void StartInclusionQuery();
  // `row`: the clicked result row, or -1.
  void OpenInclusionSearch(int row = -1);
  void ClearResults();
  // The query's inputs, which the configuration keeps as extras.
  [[nodiscard]] QLineEdit& Keyword() const { return *keyword_; }
  [[nodiscard]] QComboBox& Period() const { return *period_; }

  // The clock the worker pauses with (tests pass a fake one). GUI thread, before a query.
  void SetClock(Clock& clock) { clock_ = &clock; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // The seller asked for the window "设置" (a portal setting is missing).
  void settingsWanted();

 private:
  void QueryDone(const QStringList& cells);

  Shell& shell_;
  MarketSession& session_;
  HttpClient client_;
  Clock* clock_;
  QLineEdit* keyword_ = nullptr;
  QPushButton* query_ = nullptr;
  QComboBox* period_ = nullptr;
  QLabel* running_ = nullptr;
  QTableWidget* results_ = nullptr;
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui

// "发布结束后自动核对上线": when a run that published something ends and the box is ticked, the
// live check runs by itself over the run's own period (its entries: one run at a time publishes
// under the logged-in account, which is the account the check reads), once the journal has
// written the run's last entries, and the status bar then reads the run's summary followed by
// "已上线 N / 未找到 M". A check that cannot run (no login, a check already running, a list that
// cannot be read) says why in the status bar as the live check does.
//
// A child of the main window, built where the pages are wired. GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

namespace orvanta::ui {

class JournalService;
class LiveCheckRun;
class Shell;

class AfterRunLiveCheck final : public QObject {
  Q_OBJECT
 public:
  // `enabled`: the box is ticked now. The others outlive this object.
  AfterRunLiveCheck(Shell& shell, JournalService& journal, LiveCheckRun& check,
                    std::function<bool()> enabled, QObject* parent);

 public slots:
  // A run ended with `summary` shown, `successes` of its publications taken, having started at
  // `startedUtc`.
  void RunEnded(const QString& summary, int successes, qint64 startedUtc);

 private:
  void StartCheck(const QString& summary, qint64 startedUtc);

  Shell& shell_;
  JournalService& journal_;
  LiveCheckRun& check_;
  std::function<bool()> enabled_;
  QMetaObject::Connection waiting_;  // for the journal's last write of the run
};

}  // namespace orvanta::ui

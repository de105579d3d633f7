// The log of the runs as the running program writes it: the run and the notifier hand their
// events here on the GUI thread, and a worker of this object writes them (journal/RunLog.h), one
// batch at a time, so they reach the file in the order they happened and the GUI thread never
// waits for the database. A write that fails keeps its events for the next one and is said once
// in the status bar until a write succeeds again.
//
// One per main window, a child of the shell's frame, built where the pages are wired. The store
// is shared with the journal window's reader, so either may go first. What is queued when this
// object goes (the run's end at exit) is written by the destructor, after the worker is joined;
// what cannot be written then is said on stderr, the window being gone.
//
// Thread-safety: GUI thread only; the worker touches only the store and its own batch.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "journal/RunLog.h"
#include "shell/WorkerThreads.h"

namespace orvanta::ui {

class Shell;

// "运行日志写入失败：<reason>".
[[nodiscard]] QString RunLogWriteFailureText(const QString& reason);

class RunLogService final : public QObject {
  Q_OBJECT
 public:
  RunLogService(Shell& shell, std::shared_ptr<RunLogStore> store);
  ~RunLogService() override;

  [[nodiscard]] const std::shared_ptr<RunLogStore>& Store() const { return store_; }
  // Events queued and not yet written.
  [[nodiscard]] size_t Pending() const;

 public slots:
  // Queues one event, stamped with the time now.
  void Record(orvanta::RunEventKind kind, const QString& text, const QString& configuration,
              const QString& account);

 signals:
  // A write has ended (written or not): readers may look again.
  void eventsWritten();

 private:
  struct Batch {
    std::vector<RunEvent> events;
    DbStatus written = DbStatus::Ok();
  };
  void WriteNext();

  Shell& shell_;
  std::shared_ptr<RunLogStore> store_;
  std::vector<RunEvent> queue_;
  std::shared_ptr<Batch> writing_;  // the batch a worker has; null between writes
  bool failureTold_ = false;
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui

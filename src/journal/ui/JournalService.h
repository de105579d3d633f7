// The publish journal as the running program keeps it: the one JournalWriter the runs hand their
// entries to, whose drains run on this object's worker threads (a publication's worker never
// waits for the disk), and whose failures the status bar tells the seller about. The journal
// window reads the same store and hears `entriesWritten` to show new entries.
//
// One per main window, a child of the shell's frame, built where the pages are wired, after the
// PublishRun: children go in the order they came, so the run's workers, which feed the sink, are
// joined before this object and its writer go away. The store outlives it.
// The writer's last drain runs while the window is being destroyed, when the shell can no longer
// be called: FinishBeforeWindowGoes, run by the window's teardown, drains before that.
//
// Thread-safety: the sink may be called from any thread; everything else on the GUI thread.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

#include "journal/JournalWriter.h"
#include "publish/RunJournalSink.h"
#include "shell/WorkerThreads.h"

namespace orvanta {
class JournalStore;
struct JournalEntry;
}  // namespace orvanta

namespace orvanta::ui {

class Shell;

// "发布记录写入失败：<reason>（N 条等待重试）".
[[nodiscard]] QString JournalWriteFailureText(const QString& reason, size_t waiting);
// "发布记录写入失败：<reason>（N 条未能写入）": entries that could not be written at exit.
[[nodiscard]] QString JournalLostAtExitText(const QString& reason, size_t lost);

class JournalService final : public QObject, public RunJournalSink {
  Q_OBJECT
 public:
  JournalService(Shell& shell, JournalStore& store);
  ~JournalService() override;

  [[nodiscard]] JournalStore& Store() { return store_; }
  // For PublishContext::journal; valid while this object lives.
  [[nodiscard]] std::function<void(const JournalEntry&)> Sink() override;
  void CountSuccesses(const std::string& account, std::int64_t fromUtc, std::int64_t toUtc,
                      std::function<void(std::optional<int>)> done) override;
  // Writes what is queued on a worker (the run's end); `entriesWritten` follows.
  void FlushInBackground();
  // Entries queued and not yet written.
  [[nodiscard]] size_t Pending() const { return writer_->Pending(); }
  // The window is going: writes what is queued now, while the window still stands, and tells
  // no more failures to it (what fails, and a publication that ends later, get the destructor's
  // last drain; what cannot be written then is said on stderr, the window being gone). GUI
  // thread.
  void FinishBeforeWindowGoes();

 signals:
  // A drain or flush has ended (written or not): readers may look again.
  void entriesWritten();

 private:
  void RunOnWorker(std::function<void()> work);

  Shell& shell_;
  JournalStore& store_;
  // A failure was told and no drain has emptied the queue since: a broken file would otherwise
  // cover every status text of the run with the same complaint.
  std::atomic<bool> failureTold_{false};
  // From the window's teardown on, a failure no longer reaches the shell: the entries wait for
  // the destructor's last drain, whose failure goes to stderr.
  enum class Ending { kRunning, kWindowGoing, kLastDrain };
  std::atomic<Ending> ending_{Ending::kRunning};
  std::unique_ptr<JournalWriter> writer_;
  WorkerThreads workers_;  // last: joined before the writer flushes what is left
};

}  // namespace orvanta::ui

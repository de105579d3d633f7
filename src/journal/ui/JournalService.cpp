#include "journal/ui/JournalService.h"

#include <QWidget>
#include <cstdio>
#include <system_error>

#include "journal/JournalStore.h"
#include "shell/PostToUi.h"
#include "shell/Shell.h"

namespace orvanta::ui {

QString JournalWriteFailureText(const QString& reason, size_t waiting) {
  return QStringLiteral("发布记录写入失败：%1（%2 条等待重试）")
      .arg(reason.isEmpty() ? QStringLiteral("数据库错误") : reason)
      .arg(waiting);
}

JournalService::JournalService(Shell& shell, JournalStore& store)
    : QObject(&shell.Frame()), shell_(shell), store_(store) {
  setObjectName(QStringLiteral("JournalService"));
  // The writer asks for a drain from a publication's worker thread; WorkerThreads is started
  // from the GUI thread only, so the request travels there first. A request that finds this
  // object gone is dropped: the writer's destructor has written what it would have.
  auto schedule = [this](std::function<void()> drain) {
    PostToUi(this, [this, drain = std::move(drain)]() mutable { RunOnWorker(std::move(drain)); });
  };
  auto failed = [this, &shell](const DbError& error, size_t waiting) {
    const QString reason = QString::fromStdString(DescribeForSeller(error));
    switch (ending_.load()) {
      case Ending::kRunning:
        break;
      case Ending::kWindowGoing:
        return;  // the entries wait for the last drain
      case Ending::kLastDrain:
        std::fprintf(stderr, "%s\n",
                     JournalLostAtExitText(reason, waiting).toLocal8Bit().constData());
        std::fflush(stderr);
        return;
    }
    if (failureTold_.exchange(true)) return;
    shell.ShowStatus(JournalWriteFailureText(reason, waiting));
  };
  writer_ = std::make_unique<JournalWriter>(store, std::move(schedule), std::move(failed));
}

QString JournalLostAtExitText(const QString& reason, size_t lost) {
  return QStringLiteral("发布记录写入失败：%1（%2 条未能写入）")
      .arg(reason.isEmpty() ? QStringLiteral("数据库错误") : reason)
      .arg(lost);
}

JournalService::~JournalService() {
  // Destroyed among the window's children, after the window itself: no failure may reach it.
  ending_ = Ending::kWindowGoing;
  workers_.StopAll();  // a drain in progress ends first; the writer then flushes the rest
  ending_ = Ending::kLastDrain;
}

void JournalService::FinishBeforeWindowGoes() {
  ending_ = Ending::kWindowGoing;
  workers_.StopAll();
  (void)writer_->Flush();  // what fails gets one more try in the destructor
}

std::function<void(const JournalEntry&)> JournalService::Sink() {
  return writer_->Sink();
}

void JournalService::FlushInBackground() {
  RunOnWorker([writer = writer_.get()] { (void)writer->Flush(); });
}

void JournalService::CountSuccesses(const std::string& account, std::int64_t fromUtc,
                                    std::int64_t toUtc,
                                    std::function<void(std::optional<int>)> done) {
  auto count = std::make_shared<std::optional<int>>();
  try {
    workers_.Start(
        [writer = writer_.get(), store = &store_, account, fromUtc, toUtc,
         count](std::stop_token) {
          // What the run's workers queued belongs in the count: it is written first (a failed
          // write leaves it queued, and the count without it would be short: no count then).
          if (!writer->Flush()) return;
          DbResult<int> read = store->SuccessesOfAccount(account, fromUtc, toUtc);
          if (read.HasValue()) *count = *read;
        },
        this, [count, done = std::move(done)] { done(*count); });
  } catch (const std::system_error&) {
    done(std::nullopt);
  }
}

void JournalService::RunOnWorker(std::function<void()> work) {
  try {
    workers_.Start([work = std::move(work)](std::stop_token) { work(); }, this,
                   [this] {
                     if (writer_->Pending() == 0) failureTold_ = false;
                     emit entriesWritten();
                   });
  } catch (const std::system_error&) {
    // No thread to be had: the entries stay queued for the next drain, the run's end or exit.
    shell_.ShowStatus(
        JournalWriteFailureText(QStringLiteral("无法启动写入线程"), writer_->Pending()));
  }
}

}  // namespace orvanta::ui

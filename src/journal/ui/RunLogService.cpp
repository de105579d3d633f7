#include "journal/ui/RunLogService.h"

#include <QDateTime>
#include <QWidget>
#include <cstdio>
#include <iterator>
#include <system_error>

#include "shell/Shell.h"

namespace orvanta::ui {

QString RunLogWriteFailureText(const QString& reason) {
  return QStringLiteral("运行日志写入失败：%1")
      .arg(reason.isEmpty() ? QStringLiteral("数据库错误") : reason);
}

RunLogService::RunLogService(Shell& shell, std::shared_ptr<RunLogStore> store)
    : QObject(&shell.Frame()), shell_(shell), store_(std::move(store)) {
  setObjectName(QStringLiteral("RunLogService"));
}

RunLogService::~RunLogService() {
  workers_.StopAll();  // joins the write in progress; its completion is dropped
  if (writing_ && !writing_->written) {
    queue_.insert(queue_.begin(), std::make_move_iterator(writing_->events.begin()),
                  std::make_move_iterator(writing_->events.end()));
  }
  if (queue_.empty()) return;
  const DbStatus written = store_->Append(queue_);
  if (!written) {
    std::fprintf(stderr, "%s（%zu 条未能写入）\n",
                 RunLogWriteFailureText(QString::fromStdString(DescribeForSeller(written.Error())))
                     .toLocal8Bit()
                     .constData(),
                 queue_.size());
    std::fflush(stderr);
  }
}

size_t RunLogService::Pending() const {
  return queue_.size() + (writing_ ? writing_->events.size() : 0);
}

void RunLogService::Record(RunEventKind kind, const QString& text, const QString& configuration,
                           const QString& account) {
  queue_.push_back({QDateTime::currentSecsSinceEpoch(), configuration.toStdString(),
                    account.toStdString(), kind, text.toStdString()});
  WriteNext();
}

void RunLogService::WriteNext() {
  // One write at a time: two workers could commit out of order.
  if (writing_ || queue_.empty()) return;
  auto batch = std::make_shared<Batch>();
  batch->events.swap(queue_);
  writing_ = batch;
  try {
    workers_.Start(
        [store = store_, batch](std::stop_token) { batch->written = store->Append(batch->events); },
        this, [this, batch] {
          writing_.reset();
          if (batch->written) {
            failureTold_ = false;
            emit eventsWritten();
            WriteNext();
            return;
          }
          // Kept, in order, ahead of what came meanwhile; the next event tries again (not at
          // once: a broken file would fail in a loop).
          queue_.insert(queue_.begin(), std::make_move_iterator(batch->events.begin()),
                        std::make_move_iterator(batch->events.end()));
          if (!std::exchange(failureTold_, true)) {
            shell_.ShowStatus(RunLogWriteFailureText(
                QString::fromStdString(DescribeForSeller(batch->written.Error()))));
          }
          emit eventsWritten();
        });
  } catch (const std::system_error&) {
    writing_.reset();
    queue_.insert(queue_.begin(), std::make_move_iterator(batch->events.begin()),
                  std::make_move_iterator(batch->events.end()));
    shell_.ShowStatus(RunLogWriteFailureText(QStringLiteral("无法启动写入线程")));
  }
}

}  // namespace orvanta::ui

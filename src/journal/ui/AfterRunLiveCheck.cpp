#include "journal/ui/AfterRunLiveCheck.h"

#include <QPointer>
#include <ctime>

#include "journal/JournalStore.h"
#include "journal/ui/JournalService.h"
#include "journal/ui/LiveCheckRun.h"
#include "shell/Shell.h"

namespace orvanta::ui {

AfterRunLiveCheck::AfterRunLiveCheck(Shell& shell, JournalService& journal, LiveCheckRun& check,
                                     std::function<bool()> enabled, QObject* parent)
    : QObject(parent),
      shell_(shell),
      journal_(journal),
      check_(check),
      enabled_(std::move(enabled)) {}

void AfterRunLiveCheck::RunEnded(const QString& summary, int successes, qint64 startedUtc) {
  if (successes <= 0 || !enabled_ || !enabled_()) return;
  disconnect(waiting_);
  // The run's entries may still be queued: the check reads the journal, so it waits for the
  // write that empties the queue (a flush asked for now follows the run's own).
  waiting_ = connect(&journal_, &JournalService::entriesWritten, this, [this, summary, startedUtc] {
    if (journal_.Pending() > 0) return;
    disconnect(waiting_);
    StartCheck(summary, startedUtc);
  });
  journal_.FlushInBackground();
}

void AfterRunLiveCheck::StartCheck(const QString& summary, qint64 startedUtc) {
  // The run's period: its submissions began at or after its start (whole seconds both).
  JournalFilter period;
  period.fromUtc = startedUtc;
  period.toUtc = static_cast<std::int64_t>(std::time(nullptr)) + 1;
  const QPointer<AfterRunLiveCheck> self(this);
  check_.Start(period, [self, summary](const LiveCheckResult& result) {
    if (self)
      self->shell_.ShowStatus(summary + QStringLiteral("；") +
                              QString::fromStdString(LiveCheckSummary(result)));
  });
}

}  // namespace orvanta::ui

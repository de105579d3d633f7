// "重新发布选中" and "重新发布全部失败" of the journal window: the chosen failures' titles are
// selected in the title list, their 状态 emptied, for the next run (which then publishes those
// rows only); titles no longer in the list are appended after a question naming how many.
// Entries of another account are refused with a message; a failure that a later success of its
// title settled is skipped, and the window's line says so ("其中 N 条之后已发布成功，已跳过").
// Nothing is changed while a run is active: its selection is the run's own.
//
// The journal is read (journal/ResendPlan.h) and the title list searched and changed
// (TitleList::SelectForResend, which guards itself) on the shell's worker threads; only the
// question and the texts are GUI work, so 100,000 entries and a million titles never hold the
// window up.
//
// A child of the journal window, built where the pages are wired. GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "journal/ResendPlan.h"
#include "shell/WorkerThreads.h"

namespace orvanta {
class JournalStore;
class TitleList;
}  // namespace orvanta

namespace orvanta::ui {

class JournalWindow;

class JournalResend final : public QObject {
  Q_OBJECT
 public:
  // `account`: the logged-in account, empty when none; `runActive`: a run is going.
  JournalResend(JournalWindow& window, JournalStore& store, TitleList& titles,
                std::function<std::string()> account, std::function<bool()> runActive);
  ~JournalResend() override;

  void Start(const ResendChoice& choice);
  [[nodiscard]] bool Busy() const { return busy_; }

 signals:
  // A request has ended (done, refused or failed); `text` as the window's line shows it.
  void finished(const QString& text);

 private:
  // On the GUI thread, with the plan and how many of its titles the list lacks.
  void Planned(std::shared_ptr<const ResendPlan> plan, size_t missing);
  void End(const QString& text);

  JournalWindow& window_;
  JournalStore& store_;
  TitleList& titles_;
  std::function<std::string()> account_;
  std::function<bool()> runActive_;
  bool busy_ = false;
  WorkerThreads workers_;  // last: joined before the members above go away
};

// The window's line after a request: what was selected and appended, and what was left out.
[[nodiscard]] QString ResendSummaryText(const ResendPlan& plan, size_t inList, size_t appended);

}  // namespace orvanta::ui

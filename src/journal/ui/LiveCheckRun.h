// The live check ("核对上线") as the window runs it: which of a period's successful publications
// the seller's offer list shows (publish/LiveCheck.h decides), written into the journal.
//
// Start refuses, with a status text and nothing collected, when
//   - the marketplace session is not logged in: the offer list is the seller's own page and
//     needs it, so the login window opens as it does for the offer collection;
//   - a check is already running.
// The portal plays no part: the list is the marketplace's own page, read with its login.
// Otherwise one worker (the shell's WorkerThreads) reads the period's successful entries of the
// logged-in account (another account's offers are on another list; the summary says how many
// were left out), collects the whole offer list with the offer tools' collection
// (tools/OfferActions.h), runs CheckLive in the local time, writes every verdict with
// JournalStore::MarkLive (已上线 with the listed offer's ID, or 未找到; each mark bound to its
// entry's id, time and title, since ids come back after a clear), and the status bar ends with
// "已上线 N / 未找到 M". Every status text also goes to the caller's `status` (the journal
// window's own line, since that window covers the status bar). A period without a successful
// entry collects nothing. A list that could not be read in full (a page that fails, or a page
// without rows that stands in for one: a sign-in page, a verification), or read empty, marks
// nothing and says why: every entry past it would wrongly read 未找到. So does a journal
// cleared while the list was read.
//
// Stop (and the destructor) end the worker at once, the page request in flight included; from
// then on the run touches neither the status bar nor `done`, and marks no further entry.
//
// Thread-safety: a QObject of the GUI thread; Start, Stop and Running on the GUI thread only.
#pragma once

#include <QObject>
#include <functional>

#include "journal/JournalStore.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "publish/LiveCheck.h"
#include "shell/WorkerThreads.h"

namespace orvanta {
class MarketSession;
}

namespace orvanta::ui {

class MarketUi;
class Shell;

class LiveCheckRun : public QObject {
  Q_OBJECT
 public:
  // Runs on the GUI thread once the verdicts are written (never after a refusal, a failure or a
  // stop), with what was found; the journal window shows the marks then.
  using Done = std::function<void(const LiveCheckResult& result)>;
  // Runs on the GUI thread with each status text of the check the call started.
  using Status = std::function<void(const QString& text)>;

  // `shell`, `session`, `journal` and `market` outlive this object (it is a child of the main
  // window).
  LiveCheckRun(Shell& shell, MarketSession& session, JournalStore& journal, MarketUi& market,
               QObject* parent = nullptr);
  ~LiveCheckRun() override;

  void Start(const JournalFilter& period, Done done, Status status = {});
  void Stop();
  [[nodiscard]] bool Running() const { return running_ != 0; }

  // The clock of the collection's pauses (tests pass a fake one). Before any Start.
  void SetClock(Clock& clock) { clock_ = &clock; }

 private:
  // Posts `text` to the status bar while run `run` is still the current one.
  void ShowStatusOf(int run, const std::string& text);
  // The status bar and the caller's line.
  void Say(const QString& text);
  // On the GUI thread: run `run` ended; `result` is set when its verdicts were written.
  void Finish(int run, const std::string& status, std::optional<LiveCheckResult> result);

  Shell& shell_;
  MarketSession& session_;
  JournalStore& journal_;
  MarketUi& market_;
  HttpClient client_;
  Clock* clock_;
  Done done_;
  Status status_;
  int running_ = 0;  // the running check's number; 0: none
  int lastRun_ = 0;
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui

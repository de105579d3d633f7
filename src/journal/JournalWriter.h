// JournalWriter: the journal sink a publish run hands to PublishContext::journal. A worker that
// ends a submission must not wait for the disk, so Add only queues the entry; the writing
// happens in a drain that the scheduler given at construction runs (the window layer passes the
// shell's worker pool), one JournalStore::Append per drain for everything queued by then.
//
// Contract:
//   - Add copies the entry into the queue under a mutex and returns: no database work, no
//     GUI-thread work. When no drain is pending it asks the scheduler for one.
//   - A drain takes the whole queue; when Append fails the entries go back to the front of the
//     queue, in order, for the next drain (the next Add schedules one; Flush runs one), and
//     `onFailure` hears the error and how many entries wait. No entry is dropped.
//   - Entries reach the store in the order Add was called (drains never overlap).
//   - Flush drains now on the calling thread (the run's end, tests) and answers the Append.
//   - The destructor flushes what is left and waits for a drain in progress; a drain the
//     scheduler runs after that does nothing. The store must outlive the writer.
//
// Thread-safety: Add, Flush and Pending may be called from any number of threads at once.
// `schedule` is called from the thread of an Add (outside the writer's locks); `onFailure` from
// the thread of the failed drain.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/DbResult.h"
#include "publish/JournalEntry.h"

namespace orvanta {

class JournalStore;

class JournalWriter {
 public:
  using Scheduler = std::function<void(std::function<void()>)>;
  using FailureReport = std::function<void(const DbError& error, size_t waiting)>;

  JournalWriter(JournalStore& store, Scheduler schedule, FailureReport onFailure);
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  void Add(const JournalEntry& entry);
  DbStatus Flush();
  // Entries queued and not yet written.
  [[nodiscard]] size_t Pending() const;

  // A sink for PublishContext::journal; valid while the writer lives.
  [[nodiscard]] std::function<void(const JournalEntry&)> Sink();

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with the drains the scheduler holds
  Scheduler schedule_;
};

}  // namespace orvanta

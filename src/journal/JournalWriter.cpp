#include "journal/JournalWriter.h"

#include <deque>
#include <iterator>
#include <utility>
#include <vector>

#include "journal/JournalStore.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta {

struct JournalWriter::State {
  State(JournalStore& s, FailureReport report) : store(s), onFailure(std::move(report)) {}

  JournalStore& store;
  const FailureReport onFailure;

  // Lock order: drainMutex before queueMutex. queueMutex is held only to move entries, so an
  // Add never waits for the disk.
  Mutex drainMutex;
  bool closed GUARDED_BY(drainMutex) = false;

  mutable Mutex queueMutex;
  // A deque: an Add never moves the entries already waiting (a vector's growth would, with a
  // long queue behind a slow disk, on the worker's thread).
  std::deque<JournalEntry> queue GUARDED_BY(queueMutex);
  bool drainPending GUARDED_BY(queueMutex) = false;

  DbStatus DrainLocked() REQUIRES(drainMutex) {
    std::deque<JournalEntry> taken;
    {
      MutexLock lock(queueMutex);
      taken.swap(queue);
      // From here an Add schedules the next drain: it waits on drainMutex and takes what came.
      drainPending = false;
    }
    if (taken.empty()) return DbStatus::Ok();
    std::vector<JournalEntry> batch(std::make_move_iterator(taken.begin()),
                                    std::make_move_iterator(taken.end()));
    DbStatus written = store.Append(batch);
    if (written) return written;
    size_t waiting = 0;
    {
      MutexLock lock(queueMutex);
      queue.insert(queue.begin(), std::make_move_iterator(batch.begin()),
                   std::make_move_iterator(batch.end()));
      waiting = queue.size();
    }
    if (onFailure) onFailure(written.Error(), waiting);
    return written;
  }

  void Drain() {
    MutexLock lock(drainMutex);
    if (closed) return;
    (void)DrainLocked();  // a failure was reported and its entries wait
  }
};

JournalWriter::JournalWriter(JournalStore& store, Scheduler schedule, FailureReport onFailure)
    : state_(std::make_shared<State>(store, std::move(onFailure))),
      schedule_(std::move(schedule)) {}

JournalWriter::~JournalWriter() {
  MutexLock lock(state_->drainMutex);
  (void)state_->DrainLocked();
  state_->closed = true;
}

void JournalWriter::Add(const JournalEntry& entry) {
  bool schedule = false;
  {
    MutexLock lock(state_->queueMutex);
    state_->queue.push_back(entry);
    schedule = !std::exchange(state_->drainPending, true);
  }
  if (schedule) schedule_([state = state_] { state->Drain(); });
}

DbStatus JournalWriter::Flush() {
  MutexLock lock(state_->drainMutex);
  return state_->DrainLocked();
}

size_t JournalWriter::Pending() const {
  MutexLock lock(state_->queueMutex);
  return state_->queue.size();
}

std::function<void(const JournalEntry&)> JournalWriter::Sink() {
  return [this](const JournalEntry& entry) { Add(entry); };
}

}  // namespace orvanta

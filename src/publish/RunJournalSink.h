// Where a publishing run hands the journal entries of its publications. The run knows only this;
// the program's journal (its writer and worker threads) implements it, and the page wiring
// connects the run's end to the journal's flush.
#pragma once

#include <functional>

#include "publish/JournalEntry.h"

namespace orvanta {

class RunJournalSink {
 public:
  virtual ~RunJournalSink() = default;
  // For PublishContext::journal: callable from any thread while the sink lives.
  [[nodiscard]] virtual std::function<void(const JournalEntry&)> Sink() = 0;
};

}  // namespace orvanta

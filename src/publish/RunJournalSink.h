// Where a publishing run hands the journal entries of its publications. The run knows only this;
// the program's journal (its writer and worker threads) implements it, and the page wiring
// connects the run's end to the journal's flush.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "publish/JournalEntry.h"

namespace orvanta {

class RunJournalSink {
 public:
  virtual ~RunJournalSink() = default;
  // For PublishContext::journal: callable from any thread while the sink lives.
  [[nodiscard]] virtual std::function<void(const JournalEntry&)> Sink() = 0;
  // How many of `account`'s submissions in [fromUtc, toUtc) succeeded (成功, 核对后成功), with
  // the entries still queued written first; read off the GUI thread, `done` runs on the GUI
  // thread, with nullopt when the journal could not be read (the daily cap's count). A sink
  // that keeps no journal has nothing to count.
  virtual void CountSuccesses(const std::string& /*account*/, std::int64_t /*fromUtc*/,
                              std::int64_t /*toUtc*/,
                              std::function<void(std::optional<int>)> done) {
    done(0);
  }
};

}  // namespace orvanta

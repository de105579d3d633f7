// The daily cap's side of PublishRun: the account and the journal's count of its successes.
#include <QPointer>

#include "market/LoginState.h"
#include "market/MarketSession.h"
#include "market/ui/MarketUi.h"
#include "publish/RunJournalSink.h"
#include "publish/ui/PublishRun.h"

namespace orvanta::ui {

std::string PublishRun::Account() {
  return market_.Session().Login().Account();
}

void PublishRun::CountSuccesses(const std::string& account, std::int64_t fromUtc,
                                std::int64_t toUtc, std::function<void(std::optional<int>)> done) {
  if (!journal_) {
    done(0);  // no journal kept: nothing was published that it could count
    return;
  }
  // The journal goes after the run: an answer that comes back then has no run to tell.
  QPointer<PublishRun> self(this);
  journal_->CountSuccesses(account, fromUtc, toUtc,
                           [self, done = std::move(done)](std::optional<int> count) {
                             if (self) done(count);
                           });
}

}  // namespace orvanta::ui

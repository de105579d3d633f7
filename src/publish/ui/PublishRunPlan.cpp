// The daily cap's side of PublishRun: the account and the journal read of its count.
#include "journal/JournalStore.h"
#include "journal/ui/JournalService.h"
#include "market/LoginState.h"
#include "publish/ui/PublishRun.h"
#include "shell/AppState.h"

namespace orvanta::ui {

std::string PublishRun::Account() {
  return state_.market.login.Account();
}

void PublishRun::CountSuccesses(const std::string& account, std::int64_t fromUtc,
                                std::int64_t toUtc, std::function<void(std::optional<int>)> done) {
  if (!journal_) {
    done(0);  // no journal kept: nothing was published that it could count
    return;
  }
  // The store's lock may wait on the writer's drain: never on the GUI thread.
  auto count = std::make_shared<std::optional<int>>();
  JournalStore* store = &journal_->Store();
  try {
    workers_.Start(
        [store, account, fromUtc, toUtc, count](std::stop_token) {
          DbResult<int> read = store->SuccessesOfAccount(account, fromUtc, toUtc);
          if (read.HasValue()) *count = *read;
        },
        this, [count, done = std::move(done)] { done(*count); });
  } catch (const std::system_error&) {
    done(std::nullopt);
  }
}

}  // namespace orvanta::ui

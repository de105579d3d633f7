// What "重新发布选中" and "重新发布全部失败" in the journal window send again: from the chosen
// entries, the titles of this account's failures (失败, and 未完成: a run that paused on the
// answer) that no later success of the same title and account has settled. Entries of another
// account are refused (their offers belong to another list and login), and entries that are no
// failure (成功, 核对后成功, and 不确定, which may exist on the marketplace and is settled by
// the live check) are left alone; the plan counts each so the window can say so.
//
// Runs on a worker: it reads the journal in pages and looks up each title's newest success in
// the title index, so 100,000 entries cost 100,000 index walks and no GUI time. It checks
// `stop` between pages.
//
// Thread-safety: a plain function over the store, which serialises itself.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "journal/JournalStore.h"

namespace orvanta {

struct ResendChoice {
  JournalFilter filter;  // the window's filter: positions count in its order
  // Inclusive runs of 0-based positions the seller selected; empty: every failure of `filter`.
  std::vector<std::pair<std::int64_t, std::int64_t>> positions;
};

struct ResendPlan {
  std::vector<std::string> titles;  // to send again, each once, in the order of its last failure
  size_t entries = 0;               // entries looked at
  size_t otherAccount = 0;          // entries of another account: refused
  std::string otherAccountName;     // the first of them, for the message
  size_t succeededLater = 0;        // failures a later success of the title settled
  size_t notFailures = 0;           // entries that are no failure
};

// `account`: the logged-in account (the caller refuses without one).
[[nodiscard]] DbResult<ResendPlan> PlanResend(JournalStore& store, const ResendChoice& choice,
                                              const std::string& account, std::stop_token stop);

}  // namespace orvanta

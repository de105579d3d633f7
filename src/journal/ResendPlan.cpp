/*
 * Builds the list of titles to send again from journal entries. PlanResend reads the rows in
 * pages, either every failure of a filter or the chosen positions, and feeds them to a Planner.
 * The Planner counts each row as skipped or takes its title, asking LastSuccessOfTitle once per
 * distinct title. The store locks per call, not for the whole plan, so entries may be written
 * between two pages.
 */
#include "journal/ResendPlan.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace orvanta {
namespace {

// Also bounds the rows handled between two looks at the stop token.
constexpr size_t kPageRows = 2000;

bool IsFailure(JournalOutcome o) {
  return o == JournalOutcome::kFailed || o == JournalOutcome::kUnfinished;
}

// Newer in the journal's order: by time, then by id.
bool After(const JournalCursor& a, const JournalRow& b) {
  return a.timeUtc != b.entry.timeUtc ? a.timeUtc > b.entry.timeUtc : a.id > b.id;
}

// Sorts the rows of one page into the plan; the titles go newest first and are reversed at the
// end. `lastSuccess` remembers each title's lookup: titles repeat among failures.
class Planner {
 public:
  Planner(JournalStore& store, const std::string& account) : store_(store), account_(account) {}

  // Outcome is tested before account, so another account's success counts in notFailures, not in
  // otherAccount. A failed lookup ends the plan, since treating it as "no success" could send an
  // offer twice.
  DbStatus Add(const std::vector<JournalRow>& rows) {
    for (const JournalRow& row : rows) {
      ++plan_.entries;
      const JournalEntry& e = row.entry;
      if (!IsFailure(e.outcome)) {
        ++plan_.notFailures;
        continue;
      }
      if (e.account != account_) {
        if (plan_.otherAccount++ == 0) plan_.otherAccountName = e.account;
        continue;
      }
      auto known = lastSuccess_.find(e.title);
      if (known == lastSuccess_.end()) {
        DbResult<JournalCursor> found = store_.LastSuccessOfTitle(e.title, account_);
        if (found.IsFailed()) return DbStatus::FailureOf(found);
        // "No success" is remembered too, as nullopt, so a title that never succeeded costs one
        // lookup however often it failed.
        known =
            lastSuccess_
                .emplace(e.title, found.HasValue() ? std::optional(found.Value()) : std::nullopt)
                .first;
      }
      // With a failure at time 100, id 7, a success at time 100, id 9 settles it; one at time 100,
      // id 5 came before it and does not.
      if (known->second && After(*known->second, row)) {
        ++plan_.succeededLater;
        continue;
      }
      if (taken_.insert(e.title).second) plan_.titles.push_back(e.title);
    }
    return DbStatus::Ok();
  }

  // Failures read newest first as A, B, A give the titles A, B, since only A's newest failure
  // counts; reversed, B is sent before A. The plan is moved out, so call this once, last.
  ResendPlan Finish() {
    std::reverse(plan_.titles.begin(), plan_.titles.end());
    return std::move(plan_);
  }

 private:
  JournalStore& store_;
  // Held by reference: the caller's string must outlive the Planner.
  const std::string& account_;
  ResendPlan plan_;
  std::unordered_map<std::string, std::optional<JournalCursor>> lastSuccess_;
  std::unordered_set<std::string> taken_;
};

}  // namespace

DbResult<JournalCursor> JournalStore::LastSuccessOfTitle(std::string_view title,
                                                         std::string_view account) {
  // Planner::Add calls this between page reads, when the store's mutex is free again.
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbResult<JournalCursor>::Failure(db.Error());
  // The title index walks only this title's entries, newest first.
  return (*db)->First(
      "SELECT 时间, id FROM 发布记录表 INDEXED BY 发布记录表_标题_时间"
      " WHERE 标题 = ? AND 账号 = ? AND 结果 IN (?, ?) ORDER BY 时间 DESC, id DESC LIMIT 1",
      {title, account, std::string_view(JournalOutcomeText(JournalOutcome::kSucceeded)),
       std::string_view(JournalOutcomeText(JournalOutcome::kConfirmedOnList))},
      [](const DbRow& row) {
        return JournalCursor{row.Int(0), row.Int(1)};
      });
}

DbResult<ResendPlan> PlanResend(JournalStore& store, const ResendChoice& choice,
                                const std::string& account, std::stop_token stop) {
  using Result = DbResult<ResendPlan>;
  Planner planner(store, account);
  if (choice.positions.empty()) {
    // Every failure of the filter: its outcomes narrowed to the failures.
    JournalFilter failures = choice.filter;
    std::set<JournalOutcome> wanted;
    for (JournalOutcome o : {JournalOutcome::kFailed, JournalOutcome::kUnfinished}) {
      if (failures.outcomes.empty() || failures.outcomes.count(o)) wanted.insert(o);
    }
    // An empty outcome set means "every outcome" to the store, so a filter for successes alone
    // must end here or it would read the whole journal.
    if (wanted.empty()) return planner.Finish();
    failures.outcomes = std::move(wanted);
    std::optional<JournalCursor> after;
    while (!stop.stop_requested()) {
      DbResult<std::vector<JournalRow>> page = store.Page(failures, after, kPageRows);
      if (!page.HasValue()) return Result::Failure(page.Error());
      if (page.Value().empty()) break;
      if (DbStatus added = planner.Add(page.Value()); !added) return Result::Failure(added.Error());
      // Continuing from the last row's key keeps the walk steady: entries added at the newer end
      // meanwhile do not shift the next page, as positions would.
      after = JournalCursor{page.Value().back().entry.timeUtc, page.Value().back().id};
    }
    return planner.Finish();
  }
  // Runs are read in the order given, so the titles come out oldest failure first only when the
  // runs ascend. The run 0 to 4999 is read as 2000 rows at 0, 2000 at 2000 and 1000 at 4000.
  for (const auto& [first, last] : choice.positions) {
    for (std::int64_t at = std::max<std::int64_t>(first, 0); at <= last;) {
      // A stop answers with the plan built so far as a value, not a failure; the caller must check
      // the token to tell it from a complete one.
      if (stop.stop_requested()) return planner.Finish();
      const size_t n = static_cast<size_t>(std::min<std::int64_t>(last - at + 1, kPageRows));
      DbResult<std::vector<JournalRow>> rows = store.RowsAt(choice.filter, at, n);
      if (!rows.HasValue()) return Result::Failure(rows.Error());
      if (rows.Value().empty()) break;  // the journal shrank meanwhile
      if (DbStatus added = planner.Add(rows.Value()); !added) return Result::Failure(added.Error());
      at += static_cast<std::int64_t>(rows.Value().size());
    }
  }
  return planner.Finish();
}

}  // namespace orvanta

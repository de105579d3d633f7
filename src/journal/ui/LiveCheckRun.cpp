#include "journal/ui/LiveCheckRun.h"

#include <QString>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "market/LoginState.h"
#include "market/ui/MarketUi.h"
#include "shell/AppState.h"
#include "shell/PostToUi.h"
#include "shell/Shell.h"
#include "tools/OfferActions.h"
#include "tools/OfferList.h"
#include "tools/ui/PortalSettingsPrompt.h"

namespace orvanta::ui {
namespace {

// Rows per journal read: large enough that a busy month is a handful of reads, small enough that
// the store's lock is never held for long against the window's own reads.
constexpr size_t kJournalPageRows = 500;

struct CheckOutcome {
  std::string status;
  std::optional<LiveCheckResult> result;  // set when the verdicts were written
};

std::string Failed(const std::string& why) {
  return "核对上线失败：" + why;
}

// The period's successful entries, newest first. Other outcomes take no part in the check, so
// they are not kept.
DbResult<std::vector<JournalRow>> SuccessRows(JournalStore& journal, const JournalFilter& period,
                                              std::stop_token stop) {
  std::vector<JournalRow> rows;
  std::optional<JournalCursor> after;
  while (!stop.stop_requested()) {
    DbResult<std::vector<JournalRow>> page = journal.Page(period, after, kJournalPageRows);
    if (page.IsFailed()) return DbResult<std::vector<JournalRow>>::Failure(page.Error());
    if (!page.HasValue() || page->empty()) break;
    after = JournalCursor{page->back().entry.timeUtc, page->back().id};
    for (JournalRow& row : *page) {
      if (IsSuccess(row.entry.outcome)) rows.push_back(std::move(row));
    }
  }
  return rows;
}

// The whole check, on the worker. A stopped check returns whatever it has: nobody reads it.
CheckOutcome RunCheck(const ToolsContext& ctx, JournalStore& journal, const JournalFilter& period,
                      std::stop_token stop) {
  DbResult<std::vector<JournalRow>> read = SuccessRows(journal, period, stop);
  if (read.IsFailed()) return {Failed(DescribeForSeller(read.Error())), std::nullopt};
  const std::vector<JournalRow> rows = std::move(read).Value();
  if (stop.stop_requested()) return {};
  // Nothing to look for: the offer list is not worth a minute of page requests.
  if (rows.empty()) {
    LiveCheckResult none;
    return {LiveCheckSummary(none) + "（所选时段没有发布成功的记录）", none};
  }

  OfferList list;
  const WholeListCollection collected = CollectWholeOfferList(ctx, list, stop);
  if (collected.outcome == CollectOutcome::kStopped) return {};
  if (collected.outcome == CollectOutcome::kFailed) return {Failed(collected.failure), {}};
  // A seller with successes in the journal and not one listed offer is far more likely looking
  // at a login page or a changed list page than at an emptied shop.
  if (list.RowCount() == 0) {
    return {Failed("没有采集到任何信息，请确认已登录并能打开信息管理页面"), std::nullopt};
  }

  std::vector<JournalEntry> entries;
  entries.reserve(rows.size());
  for (const JournalRow& row : rows) entries.push_back(row.entry);
  std::vector<ParsedOffer> offers;
  for (OfferRow& row : list.Rows()) {
    offers.push_back(
        {std::move(row.id), std::move(row.title), std::move(row.date), std::move(row.address)});
  }
  LiveCheckResult result = CheckLive(entries, offers);
  if (stop.stop_requested()) return {};
  std::vector<JournalLiveMark> marks;
  marks.reserve(result.marks.size());
  for (const LiveMark& mark : result.marks) {
    marks.push_back({rows[mark.entry].id, mark.state, mark.offerId});
  }
  // One transaction: a check is recorded whole or not at all.
  if (const DbStatus marked = journal.MarkLive(marks); !marked) {
    return {Failed(DescribeForSeller(marked.Error())), std::nullopt};
  }
  return {LiveCheckSummary(result), std::move(result)};
}

}  // namespace

LiveCheckRun::LiveCheckRun(Shell& shell, AppState& state, JournalStore& journal, MarketUi& market,
                           QObject* parent)
    : QObject(parent),
      shell_(shell),
      state_(state),
      journal_(journal),
      market_(market),
      client_(state.endpoints, state.sessionCookie),
      clock_(&RealClock()) {}

LiveCheckRun::~LiveCheckRun() {
  running_ = 0;
  workers_.StopAll();
}

void LiveCheckRun::Start(const JournalFilter& period, Done done) {
  if (Running()) {
    shell_.ShowStatus(QStringLiteral("正在核对上线，请等这次核对结束"));
    return;
  }
  const QString refusal =
      RefuseWithoutPortalSettings(&shell_.Frame(), state_, PortalTool::kLiveCheck);
  if (!refusal.isEmpty()) {
    shell_.ShowStatus(QStringLiteral("无法核对上线：") + refusal);
    return;
  }
  if (!IsLoggedIn(state_.market.login, state_.sessionCookie)) {
    shell_.ShowStatus(QStringLiteral("无法核对上线：请先登录阿里巴巴账号，登录后再点一次"));
    market_.OpenLoginWindow(true);
    return;
  }

  const int run = ++lastRun_;
  running_ = run;
  done_ = std::move(done);
  shell_.ShowStatus(QStringLiteral("正在核对上线..."));
  ToolsContext ctx{client_, CurrentEndpoints(state_), *clock_,
                   [this, run](const std::string& text) { ShowStatusOf(run, text); }};
  try {
    workers_.Start([this, ctx = std::move(ctx), period, run](std::stop_token stop) {
      CheckOutcome outcome = RunCheck(ctx, journal_, period, stop);
      PostToUi(this, [this, run, outcome = std::move(outcome)]() mutable {
        Finish(run, outcome.status, std::move(outcome.result));
      });
    });
  } catch (const std::system_error&) {
    running_ = 0;
    done_ = nullptr;
    shell_.ShowStatus(QStringLiteral("核对上线失败：无法启动工作线程"));
  }
}

void LiveCheckRun::Stop() {
  if (!Running()) return;
  running_ = 0;
  done_ = nullptr;
  // Not joined here: the worker ends on its own within its request's cancel, and its completion
  // is dropped by Finish.
  workers_.RequestStop();
}

void LiveCheckRun::ShowStatusOf(int run, const std::string& text) {
  PostToUi(this, [this, run, text] {
    if (run == running_) shell_.ShowStatus(QString::fromStdString(text));
  });
}

void LiveCheckRun::Finish(int run, const std::string& status,
                          std::optional<LiveCheckResult> result) {
  if (run != running_) return;  // stopped, or a newer check runs
  running_ = 0;
  Done done = std::move(done_);
  done_ = nullptr;
  shell_.ShowStatus(QString::fromStdString(status));
  if (result && done) done(*result);
}

}  // namespace orvanta::ui

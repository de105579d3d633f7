#include "journal/ui/LiveCheckRun.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "market/ui/MarketUi.h"
#include "market/MarketSession.h"
#include "shell/PostToUi.h"
#include "shell/Shell.h"
#include "tools/OfferActions.h"
#include "tools/OfferList.h"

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

// The period's successful entries of `account`, newest first. Other outcomes take no part in
// the check, and another account's offers are not on this account's list, so they are not kept
// (`others` counts those successes).
DbResult<std::vector<JournalRow>> SuccessRows(JournalStore& journal, const JournalFilter& period,
                                              const std::string& account, size_t& others,
                                              std::stop_token stop) {
  std::vector<JournalRow> rows;
  std::optional<JournalCursor> after;
  while (!stop.stop_requested()) {
    DbResult<std::vector<JournalRow>> page = journal.Page(period, after, kJournalPageRows);
    if (page.IsFailed()) return DbResult<std::vector<JournalRow>>::Failure(page.Error());
    if (!page.HasValue() || page->empty()) break;
    after = JournalCursor{page->back().entry.timeUtc, page->back().id};
    for (JournalRow& row : *page) {
      if (!IsSuccess(row.entry.outcome)) continue;
      if (row.entry.account == account) {
        rows.push_back(std::move(row));
      } else {
        ++others;
      }
    }
  }
  return rows;
}

// The whole check, on the worker. A stopped check returns whatever it has: nobody reads it.
CheckOutcome RunCheck(const ToolsContext& ctx, JournalStore& journal, const JournalFilter& period,
                      const std::string& account, int utcOffsetSeconds, std::stop_token stop) {
  size_t others = 0;
  DbResult<std::vector<JournalRow>> read = SuccessRows(journal, period, account, others, stop);
  if (read.IsFailed()) return {Failed(DescribeForSeller(read.Error())), std::nullopt};
  const std::vector<JournalRow> rows = std::move(read).Value();
  if (stop.stop_requested()) return {};
  const std::string othersNote =
      others == 0 ? "" : "（另有 " + std::to_string(others) + " 条其他账号的记录未核对）";
  // Nothing to look for: the offer list is not worth a minute of page requests.
  if (rows.empty()) {
    LiveCheckResult none;
    const std::string whose = account.empty() ? "" : "账号“" + account + "”";
    return {LiveCheckSummary(none) + "（所选时段没有" + whose + "发布成功的记录）" + othersNote,
            none};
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
  LiveCheckResult result = CheckLive(entries, offers, utcOffsetSeconds);
  if (stop.stop_requested()) return {};
  std::vector<JournalLiveMark> marks;
  marks.reserve(result.marks.size());
  for (const LiveMark& mark : result.marks) {
    const JournalRow& row = rows[mark.entry];
    marks.push_back({row.id, mark.state, mark.offerId, row.entry.timeUtc, row.entry.title});
  }
  // One transaction: a check is recorded whole or not at all. An entry gone meanwhile (the
  // journal was cleared while the list was read) leaves the rest unmarked too.
  if (const DbStatus marked = journal.MarkLive(marks); !marked) {
    return {Failed(DescribeForSeller(marked.Error()) + "请重新核对"), std::nullopt};
  }
  return {LiveCheckSummary(result) + othersNote, std::move(result)};
}

}  // namespace

LiveCheckRun::LiveCheckRun(Shell& shell, MarketSession& session, JournalStore& journal,
                           MarketUi& market, QObject* parent)
    : QObject(parent),
      shell_(shell),
      session_(session),
      journal_(journal),
      market_(market),
      client_(session.Client()),
      clock_(&RealClock()) {}

LiveCheckRun::~LiveCheckRun() {
  running_ = 0;
  workers_.StopAll();
}

void LiveCheckRun::Start(const JournalFilter& period, Done done, Status status) {
  if (Running()) {
    // The running check keeps its own line; this caller hears why nothing starts.
    shell_.ShowStatus(QStringLiteral("正在核对上线，请等这次核对结束"));
    if (status) status(QStringLiteral("正在核对上线，请等这次核对结束"));
    return;
  }
  status_ = std::move(status);
  const std::string account = session_.Login().Account();
  if (!session_.LoggedIn()) {
    Say(QStringLiteral("无法核对上线：请先登录阿里巴巴账号，登录后再点一次"));
    market_.OpenLoginWindow(true);
    return;
  }

  const int run = ++lastRun_;
  running_ = run;
  done_ = std::move(done);
  Say(QStringLiteral("正在核对上线..."));
  ToolsContext ctx{client_, session_.CurrentEndpoints(), *clock_,
                   [this, run](const std::string& text) { ShowStatusOf(run, text); }};
  // The list dates offers in the marketplace's local time, which is the seller's.
  const int offset = QDateTime::currentDateTime().offsetFromUtc();
  try {
    workers_.Start([this, ctx = std::move(ctx), period, account, offset,
                    run](std::stop_token stop) {
      CheckOutcome outcome = RunCheck(ctx, journal_, period, account, offset, stop);
      PostToUi(this, [this, run, outcome = std::move(outcome)]() mutable {
        Finish(run, outcome.status, std::move(outcome.result));
      });
    });
  } catch (const std::system_error&) {
    running_ = 0;
    done_ = nullptr;
    Say(QStringLiteral("核对上线失败：无法启动工作线程"));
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
    if (run == running_) Say(QString::fromStdString(text));
  });
}

void LiveCheckRun::Say(const QString& text) {
  shell_.ShowStatus(text);
  if (status_) status_(text);
}

void LiveCheckRun::Finish(int run, const std::string& status,
                          std::optional<LiveCheckResult> result) {
  if (run != running_) return;  // stopped, or a newer check runs
  running_ = 0;
  Done done = std::move(done_);
  done_ = nullptr;
  Say(QString::fromStdString(status));
  if (result && done) done(*result);
}

}  // namespace orvanta::ui

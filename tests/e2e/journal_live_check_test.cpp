// The live check (核对上线) in the program's window (PopulatePages) against the demo marketplace:
// the journal's successes of a period and of the logged-in account are marked from the whole
// offer list (by ID, by title among offers listed since the entry's day, and an offer the
// marketplace dropped), without any portal setting; the status bar and the journal window's own
// line sum it up; and a check that cannot see the whole list (a page that fails, or one without
// rows that is a sign-in page or a slider check), lacks the login, is started twice, is stopped,
// or finds the journal cleared under it leaves the journal and the window alone.
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <ctime>
#include <map>
#include <memory>
#include <optional>

#include "app/Pages.h"
#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "journal/JournalStore.h"
#include "journal/ui/JournalWindow.h"
#include "journal/ui/LiveCheckRun.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"
#include "platform/Encoding.h"
#include "platform/HttpClient.h"
#include "app/AppState.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "support/DemoLogin.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

using namespace orvanta;
using namespace orvanta::ui;

namespace {
demo::DemoMarket* gMarket = nullptr;

int ManageRequests() {
  int n = 0;
  for (const demo::RecordedRequest& r : gMarket->Requests()) n += r.path == "/offer/manage.htm";
  return n;
}
}  // namespace

class JournalLiveCheckTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<orvanta::testing::TempDir> dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
  LiveCheckRun* check_ = nullptr;
  MarketUi* market_ = nullptr;
  orvanta::testing::FakeClock clock_;
  const std::int64_t now_ = std::time(nullptr);

  QString Status() { return window_->StatusText(2); }
  JournalFilter LastHour() { return JournalFilter{now_ - 3600, now_ + 60, {}, {}}; }

  // Publishes one offer on the demo and returns the ID its answer names.
  std::string Publish(const std::string& subject) {
    HttpClient client(state_->endpoints, state_->sessionCookie);
    HttpRequestOptions post;
    post.url = state_->endpoints.OfferFormAddress();
    post.method = HttpMethod::Post;
    post.body = "subject=" + subject + "&details=d&pictureUrl=http%3A%2F%2Fa%2Fb.jpg";
    post.useSession = true;
    return ReadOfferId(GbkToUtf8(client.Request(post).body));
  }

  JournalEntry Entry(std::int64_t time, JournalOutcome outcome, std::string title,
                     std::string offerId = "") {
    JournalEntry e;
    e.timeUtc = time;
    e.configuration = "默认配置";
    e.account = demo::kDemoAccount;
    e.title = std::move(title);
    e.outcome = outcome;
    e.offerId = std::move(offerId);
    return e;
  }

  // The journal's rows by title (titles are unique in these tests).
  std::map<std::string, JournalRow> Rows() {
    std::map<std::string, JournalRow> rows;
    for (JournalRow& r : state_->journal->Page({}, std::nullopt, 1000).Value())
      rows[r.entry.title] = std::move(r);
    return rows;
  }

  // Starts a check of the last hour; the result lands in `got` when `done` runs.
  void StartCheck(std::shared_ptr<std::optional<LiveCheckResult>> got) {
    check_->Start(LastHour(), [got](const LiveCheckResult& r) { *got = r; });
  }

 private slots:
  void initTestCase() {
    dir_ = std::make_unique<orvanta::testing::TempDir>();
    QVERIFY(orvanta::testing::BuildDemoDatabase(dir_->Path()));
    state_ = orvanta::testing::DemoState(*gMarket);
    state_->journal = std::make_unique<JournalStore>(dir_->File("dat.db"));
    window_ = orvanta::testing::DemoMainWindow(*state_, *dir_, &market_);
    check_ = PopulatePages(*window_, *state_, market_).liveCheck;
    QVERIFY(check_);  // the page wiring keeps one whenever there is a journal
    check_->SetClock(clock_);
    window_->show();
  }
  void cleanupTestCase() { window_.reset(); }
  void init() {
    QVERIFY(state_->journal->Clear());
    gMarket->SetFault("/offer/manage.htm", {});
    gMarket->InterruptOfferList(0, {});
    gMarket->ClearRecord();
    window_->ShowStatus(QString());
  }

  void withoutALoginTheLoginWindowOpensInstead() {
    auto got = std::make_shared<std::optional<LiveCheckResult>>();
    StartCheck(got);
    QVERIFY2(Status().contains(QStringLiteral("请先登录")), qPrintable(Status()));
    LoginWindow* login = market_->CurrentLoginWindow();
    QVERIFY(login);
    QVERIFY(login->isModal());
    QVERIFY(!check_->Running());
    QCOMPARE(ManageRequests(), 0);
    login->close();
    QVERIFY(orvanta::testing::WaitUntil([&] { return !market_->CurrentLoginWindow(); }, 10000));
  }

  // No portal is set: the check needs only the marketplace login.
  void marksWhatTheOfferListShows() {
    QVERIFY(orvanta::testing::LogInToDemo(state_->endpoints, state_->sessionCookie,
                                          &state_->market.login));
    state_->market.login.SetAccountCredentials(std::string(demo::kDemoAccount) + ",x");
    state_->endpoints.PortalHost.clear();
    state_->endpoints.PortalDomain.clear();
    const std::string listed = Publish("live-listed");
    const std::string byTitle = Publish("live-by-title");
    const std::string dropped = Publish("live-dropped");
    QVERIFY(!listed.empty() && !byTitle.empty() && !dropped.empty());
    QVERIFY(gMarket->DropOffer(dropped));
    using O = JournalOutcome;
    JournalEntry otherAccount = Entry(now_ - 150, O::kSucceeded, "live-other-account", dropped);
    otherAccount.account = "另一个账号";
    QVERIFY(state_->journal->Append(std::vector{
        Entry(now_ - 7200, O::kSucceeded, "live-before-the-period", listed),
        Entry(now_ - 300, O::kSucceeded, "live-listed", listed),
        Entry(now_ - 200, O::kConfirmedOnList, "live-by-title"),  // no ID: found by its title
        // The demo lists a seeded offer of this title, dated 15 days ago: another publication.
        Entry(now_ - 250, O::kSucceeded, "优质环氧树脂胶 厂家直销"),
        Entry(now_ - 100, O::kSucceeded, "live-dropped", dropped),
        otherAccount,  // its offers are on another list: not this one's to judge
        Entry(now_ - 50, O::kFailed, "live-failed"),
    }));
    auto got = std::make_shared<std::optional<LiveCheckResult>>();
    StartCheck(got);
    QVERIFY(check_->Running());
    QVERIFY(orvanta::testing::WaitUntil([&] { return got->has_value(); }, 60000));

    QCOMPARE(Status(), QStringLiteral("已上线 2 / 未找到 2（另有 1 条其他账号的记录未核对）"));
    QCOMPARE((*got)->online, 2);
    QCOMPARE((*got)->notFound, 2);
    QVERIFY(!check_->Running());
    std::map<std::string, JournalRow> rows = Rows();
    QVERIFY(rows["live-listed"].live == LiveState::kOnline);
    QCOMPARE(rows["live-listed"].entry.offerId, listed);
    QVERIFY(rows["live-by-title"].live == LiveState::kOnline);
    QCOMPARE(rows["live-by-title"].entry.offerId, byTitle);
    QVERIFY(rows["live-dropped"].live == LiveState::kNotFound);
    QVERIFY(rows["优质环氧树脂胶 厂家直销"].live == LiveState::kNotFound);
    QVERIFY(rows["优质环氧树脂胶 厂家直销"].entry.offerId.empty());
    QVERIFY(!rows["live-other-account"].live.has_value());
    QVERIFY(!rows["live-failed"].live.has_value());
    QVERIFY(!rows["live-before-the-period"].live.has_value());
    // 45 seeded and 3 published, one dropped: pages of 20, 20 and 7, then the empty fourth.
    QCOMPARE(ManageRequests(), 4);
  }

  // A page that does not answer would make every offer after it look gone: nothing is marked.
  void anOfferListReadInPartMarksNothing() {
    QVERIFY(state_->journal->Append(
        std::vector{Entry(now_ - 60, JournalOutcome::kSucceeded, "live-unseen", "1")}));
    gMarket->SetFault("/offer/manage.htm", {demo::Fault::Fail500});
    auto got = std::make_shared<std::optional<LiveCheckResult>>();
    StartCheck(got);
    QVERIFY(orvanta::testing::WaitUntil([&] { return !check_->Running(); }, 60000));
    QCOMPARE(Status(), QStringLiteral("核对上线失败：第 1 页没有取到：服务器回答 500"));
    QVERIFY(!got->has_value());
    QVERIFY(!Rows()["live-unseen"].live.has_value());
  }

  // A page without rows before the list's end stands in for the list: an expired session's
  // login hint or a slider check on page 2 of 3. Nothing is marked, and the text says why.
  void aPageWithoutRowsMidWayMarksNothing_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("why");
    QTest::newRow("login hint") << QStringLiteral(
        "<p>您的登录已超时，请<a href=\"/member/signin.htm\">重新登录</a></p>")
                                << QStringLiteral("登录页面");
    QTest::newRow("slider") << QStringLiteral(
        "<div id=\"nc_1\">请按住滑块，拖动到最右边</div>")
                            << QStringLiteral("安全验证");
    QTest::newRow("page of its own") << QStringLiteral("<h2>管理供应信息</h2><table></table>")
                                     << QStringLiteral("上一页指向了它");
  }
  void aPageWithoutRowsMidWayMarksNothing() {
    QFETCH(QString, page);
    QFETCH(QString, why);
    QVERIFY(state_->journal->Append(
        std::vector{Entry(now_ - 60, JournalOutcome::kSucceeded, "live-cut-short", "1")}));
    gMarket->InterruptOfferList(2, page.toStdString());
    auto got = std::make_shared<std::optional<LiveCheckResult>>();
    StartCheck(got);
    QVERIFY(orvanta::testing::WaitUntil([&] { return !check_->Running(); }, 60000));
    QVERIFY2(Status().startsWith(QStringLiteral("核对上线失败：第 2 页没有取到：")),
             qPrintable(Status()));
    QVERIFY2(Status().contains(why), qPrintable(Status()));
    QVERIFY(!got->has_value());
    QVERIFY(!Rows()["live-cut-short"].live.has_value());
    QCOMPARE(ManageRequests(), 2);
  }

  // Ids come back after 清空记录: a check that read the journal before a clear must not mark
  // the entry that now has the same id.
  void aClearDuringTheCheckMarksNothing() {
    QVERIFY(state_->journal->Append(
        std::vector{Entry(now_ - 60, JournalOutcome::kSucceeded, "live-cleared", "1")}));
    const std::int64_t oldId = Rows()["live-cleared"].id;
    gMarket->SetFault("/offer/manage.htm", {demo::Fault::Slow, 1500});
    auto got = std::make_shared<std::optional<LiveCheckResult>>();
    StartCheck(got);
    QVERIFY(orvanta::testing::WaitUntil([] { return ManageRequests() == 1; }, 20000));
    QVERIFY(state_->journal->Clear());
    QVERIFY(state_->journal->Append(
        std::vector{Entry(now_ - 30, JournalOutcome::kSucceeded, "live-after-the-clear")}));
    QCOMPARE(Rows()["live-after-the-clear"].id, oldId);
    QVERIFY(orvanta::testing::WaitUntil([&] { return !check_->Running(); }, 60000));
    QVERIFY2(Status().startsWith(QStringLiteral("核对上线失败：")), qPrintable(Status()));
    QVERIFY(!got->has_value());
    QVERIFY(!Rows()["live-after-the-clear"].live.has_value());
  }

  // The journal window covers the status bar: 核对上线 pressed there reports in its own line.
  void theJournalWindowShowsTheResultInItsOwnLine() {
    QVERIFY(state_->journal->Append(
        std::vector{Entry(now_ - 60, JournalOutcome::kSucceeded, "live-in-the-window", "1")}));
    auto* open = window_->findChild<QPushButton*>(QStringLiteral("发布记录_按钮"));
    QVERIFY(open);
    open->click();
    auto* journal = window_->findChild<JournalWindow*>(QStringLiteral("发布记录_窗口"));
    QVERIFY(journal);
    auto* line = journal->findChild<QLabel*>(QStringLiteral("发布记录_提示_标签"));
    auto* press = journal->findChild<QPushButton*>(QStringLiteral("核对上线_按钮"));
    QVERIFY(line && press);
    press->click();
    QVERIFY(orvanta::testing::WaitUntil(
        [&] { return line->text() == QStringLiteral("已上线 0 / 未找到 1"); }, 60000));
    QCOMPARE(Status(), line->text());
    journal->close();
  }

  void aSecondStartIsRefusedAndAStopEndsAtOnce() {
    QVERIFY(state_->journal->Append(
        std::vector{Entry(now_ - 60, JournalOutcome::kSucceeded, "live-stopped", "1")}));
    gMarket->SetFault("/offer/manage.htm", {demo::Fault::Stall});
    auto first = std::make_shared<std::optional<LiveCheckResult>>();
    StartCheck(first);
    QVERIFY(orvanta::testing::WaitUntil([] { return ManageRequests() == 1; }, 20000));

    auto second = std::make_shared<std::optional<LiveCheckResult>>();
    StartCheck(second);
    QCOMPARE(Status(), QStringLiteral("正在核对上线，请等这次核对结束"));

    check_->Stop();
    QVERIFY(!check_->Running());
    window_->ShowStatus(QStringLiteral("marker"));
    // The stalled request is cancelled: a new check (answered this time) runs to its end, and
    // nothing of the stopped one shows before or after it.
    gMarket->SetFault("/offer/manage.htm", {});
    auto third = std::make_shared<std::optional<LiveCheckResult>>();
    QElapsedTimer timer;
    timer.start();
    StartCheck(third);
    QVERIFY(orvanta::testing::WaitUntil([&] { return third->has_value(); }, 60000));
    QVERIFY(timer.elapsed() < 20000);
    QCOMPARE(Status(), QStringLiteral("已上线 0 / 未找到 1"));
    QVERIFY(!first->has_value());
    QVERIFY(!second->has_value());
  }

  // Destroyed mid-way (the window closing): the stalled request ends at once and no text of the
  // check reaches the window afterwards.
  void destructionMidWayLeavesTheWindowAlone() {
    QVERIFY(state_->journal->Append(
        std::vector{Entry(now_ - 60, JournalOutcome::kSucceeded, "live-destroyed", "1")}));
    gMarket->SetFault("/offer/manage.htm", {demo::Fault::Stall});
    auto got = std::make_shared<std::optional<LiveCheckResult>>();
    StartCheck(got);
    QVERIFY(orvanta::testing::WaitUntil([] { return ManageRequests() == 1; }, 20000));
    window_->ShowStatus(QStringLiteral("marker"));
    QElapsedTimer timer;
    timer.start();
    delete check_;
    check_ = nullptr;
    QVERIFY(timer.elapsed() < 5000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(Status(), QStringLiteral("marker"));
    QVERIFY(!got->has_value());
    QVERIFY(!Rows()["live-destroyed"].live.has_value());
    gMarket->SetFault("/offer/manage.htm", {});
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<JournalLiveCheckTest>(argc, argv, gMarket);
}

#include "journal_live_check_test.moc"

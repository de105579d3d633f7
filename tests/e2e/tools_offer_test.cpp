// The offer tools through the program's own windows (PopulatePages) against the demo
// marketplace: the list's columns at the window's default size, collecting three pages,
// ticking, deleting with the portal login made in the tools' own browser window (asked first;
// one deletion refused by the portal, and later a portal login that has ended), refreshing,
// pinging the offers' own pages, exporting the list, stopping a collection, the progress texts of
// long work, the inclusion query with its search page, and closing while requests hang.
#include <QComboBox>
#include <QElapsedTimer>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/AppState.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "app/Pages.h"
#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"
#include "market/ui/ToolsBrowserWindow.h"
#include "platform/HttpClient.h"
#include "support/DemoLogin.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"
#include "support/ui/UiSupport.h"
#include "tools/ui/InclusionPanel.h"
#include "tools/ui/OfferManagePanel.h"
#include "tools/PortalAnswer.h"
#include "tools/ui/OfferTableModel.h"

using namespace orvanta;
using namespace orvanta::ui;

namespace {
demo::DemoMarket* gMarket = nullptr;
}

// A clock whose pauses hold the worker until the test lets it pass, so that the status text of
// each step can be read while the worker stands still.
class GateClock final : public Clock {
 public:
  [[nodiscard]] TimePoint Now() const override { return {}; }
  [[nodiscard]] std::chrono::system_clock::time_point WallNow() const override {
    return std::chrono::system_clock::now();
  }
  void SleepFor(std::chrono::milliseconds d) override { (void)SleepUnlessStopped(d, {}); }
  bool SleepUnlessStopped(std::chrono::milliseconds, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    ++waiting_;
    const bool passed = cv_.wait(lock, stop, [this] { return open_ || permits_ > 0; });
    --waiting_;
    if (passed && !open_) --permits_;
    return passed;
  }
  // A worker stands in a pause that has not been let through yet.
  bool Holding() {
    std::lock_guard lock(mutex_);
    return waiting_ > 0 && permits_ == 0;
  }
  void Pass() {
    std::lock_guard lock(mutex_);
    ++permits_;
    cv_.notify_all();
  }
  // Open: every pause passes at once; shut: each waits for its Pass.
  void SetOpen(bool open) {
    std::lock_guard lock(mutex_);
    open_ = open;
    permits_ = 0;
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any cv_;
  int waiting_ = 0;    // GUARDED_BY(mutex_)
  int permits_ = 0;    // GUARDED_BY(mutex_)
  bool open_ = false;  // GUARDED_BY(mutex_)
};

using orvanta::testing::UrlCatcher;

class ToolsOfferTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<orvanta::testing::TempDir> dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
  MarketUi* market_ = nullptr;
  OfferManagePanel* panel_ = nullptr;
  orvanta::testing::FakeClock clock_;
  GateClock gate_;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*window_, name);
  }
  QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
  // A seller's press: a work's end text comes from its worker, and the buttons come back with
  // its completion a moment later, so the press waits for the button as a seller would.
  void Press(const char* name) {
    QTRY_VERIFY_WITH_TIMEOUT(Button(name)->isEnabled(), 20000);
    Button(name)->click();
  }
  QString Status() { return window_->StatusText(2); }
  QAbstractItemModel* Offers() { return Find<QTableView>("供求信息内容_超级列表框")->model(); }
  QString Cell(int row, int column) { return Offers()->index(row, column).data().toString(); }
  void Tick(int row) {
    QVERIFY(Offers()->setData(Offers()->index(row, 0), Qt::Checked, Qt::CheckStateRole));
  }

  // Logs the marketplace session in over HTTP (the browser login has tests of its own) and
  // publishes `extra` more offers.
  void LogInAndPublish(int extra) {
    QVERIFY(orvanta::testing::LogInToDemo(state_->endpoints, state_->sessionCookie,
                                          &state_->market.login));
    HttpClient client(state_->endpoints, state_->sessionCookie);
    for (int i = 0; i < extra; ++i) {
      HttpRequestOptions post;
      post.url = state_->endpoints.OfferFormAddress();
      post.method = HttpMethod::Post;
      post.body = "subject=extra" + std::to_string(i) + "&details=d&pictureUrl=http%3A%2F%2Fa%2Fb";
      post.useSession = true;
      QCOMPARE(client.Request(post).status, 200L);
    }
  }

  // Lets the worker of `gate_` through its pauses one at a time and notes the status text at
  // each (a repeat counts once), until the worker has ended with `last`.
  QStringList StatusesThroughPauses(const QString& last) {
    QStringList seen;
    while (orvanta::testing::WaitUntil([&] { return gate_.Holding() || Status() == last; },
                                       60000)) {
      // The texts the worker sent before its pause wait in the event queue: deliver them.
      QCoreApplication::sendPostedEvents();
      if (seen.isEmpty() || seen.back() != Status()) seen << Status();
      if (!gate_.Holding()) return seen;
      gate_.Pass();
    }
    return seen << QStringLiteral("(no end)");
  }

  // Starts a collection once the previous one has ended; the status is cleared first so that the
  // caller waits for this run's end text.
  void Collect(const char* from, const char* to) {
    QTRY_VERIFY_WITH_TIMEOUT(Button("开始采集_按钮")->isEnabled(), 20000);
    window_->ShowStatus(QString());
    Find<QLineEdit>("开始页_编辑框")->setText(QString::fromUtf8(from));
    Find<QLineEdit>("结束页_编辑框")->setText(QString::fromUtf8(to));
    Press("开始采集_按钮");
  }

 private slots:
  void initTestCase() {
    dir_ = std::make_unique<orvanta::testing::TempDir>();
    state_ = orvanta::testing::DemoState(*gMarket);
    window_ = orvanta::testing::DemoMainWindow(*state_, *dir_, &market_);
    PopulatePages(*window_, *state_, market_);
    window_->show();  // at its default size
    panel_ = window_->findChild<OfferManagePanel*>();
    QVERIFY(panel_);
    panel_->SetClock(clock_);
    window_->findChild<InclusionPanel*>()->SetClock(clock_);
    window_->PressHeaderObject(7);
    QCOMPARE(window_->Tabs()->currentIndex(), 6);
  }
  void cleanupTestCase() { window_.reset(); }
  // A test that used the gate (and may have failed half-way) leaves no worker waiting at it.
  void cleanup() {
    gate_.SetOpen(true);
    if (window_) panel_->SetClock(clock_);
  }

  void pageHoldsItsControls() {
    auto* tabs = Find<QTabWidget>("选择夹2");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("信息管理"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("收录查询"));
    const std::pair<const char*, const char*> buttons[] = {
        {"开始采集_按钮", "开始采集"},
        {"停止采集_按钮", "停止采集"},
        {"导出数据_按钮", "导出数据"},
        {"全选_按钮", "全选"},
        {"反选_按钮", "反选"},
        {"从服务器删除_按钮", "从服务器删除"},
        {"把信息推送到百度_按钮", "把信息推送到百度"},
        {"更新信息_按钮", "更新审核通过的信息"},
        {"清空供求列表_按钮", "清空列表"},
        {"查询关键词收录_按钮", "查询"},
        {"清空查询数据_按钮", "清空查询数据"}};
    for (const auto& [name, caption] : buttons)
      QCOMPARE(Button(name)->text(), QString::fromUtf8(caption));
    QCOMPARE(Find<QComboBox>("供求信息_组合框")->currentText(), QStringLiteral("产品信息"));
    QCOMPARE(Find<QComboBox>("供求信息类型_组合框")->currentText(), QStringLiteral("销售中的产品"));
    auto* view = Find<QTableView>("供求信息内容_超级列表框");
    const char* headers[] = {"", "ID号", "标题", "更新日期", "信息网址", "处理结果"};
    for (int c = 0; c < 6; ++c) {
      QCOMPARE(Offers()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(headers[c]));
    }
    const int widths[] = {25, 70, 270, 90, 260};
    for (int c : {0, 2, 3, 4}) QCOMPARE(view->columnWidth(c), widths[c]);
    auto* period = Find<QComboBox>("组合框1");
    QCOMPARE(period->count(), 5);
    QCOMPARE(period->itemText(3), QStringLiteral("最近一星期收录页"));
    QCOMPARE(period->itemData(3).toInt(), 7);
    QVERIFY(Find<QLabel>("查询收录状态_标签")->isHidden());
    QVERIFY(!Button("停止采集_按钮")->isEnabled());
  }

  // A marketplace offer ID of 12 digits and more reads in full, and the result column reaches
  // the list's right edge.
  void offerColumnsFitTheirTexts() {
    auto* view = Find<QTableView>("供求信息内容_超级列表框");
    const QString id = QStringLiteral("6543210987654");
    (void)panel_->List().AppendNew({{id.toStdString(), "标题", "2026-12-13 18:40"}});
    panel_->Model()->Flush();
    QCOMPARE(Cell(0, 1), id);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    QVERIFY(view->visualRect(Offers()->index(0, 1)).width() >=
            view->fontMetrics().horizontalAdvance(id) + 2 * margin);
    QHeaderView* header = view->horizontalHeader();
    QTRY_COMPARE(header->sectionViewportPosition(5) + header->sectionSize(5),
                 view->viewport()->width());
    QVERIFY(header->sectionSize(5) > 70);
    Press("清空供求列表_按钮");
    QCOMPARE(Offers()->rowCount(), 0);
  }

  void collectionWithoutLoginOpensTheModalLoginWindow() {
    Collect("1", "3");
    LoginWindow* login = market_->CurrentLoginWindow();
    QVERIFY(login);
    QVERIFY(login->isModal());
    QCOMPARE(Offers()->rowCount(), 0);
    QVERIFY(Button("开始采集_按钮")->isEnabled());
    login->close();
    QTRY_VERIFY(!market_->CurrentLoginWindow());
  }

  void collectsThreePagesWithoutDuplicates() {
    LogInAndPublish(15);
    Collect("1", "3");
    QVERIFY(!Button("开始采集_按钮")->isEnabled());
    QVERIFY(Button("停止采集_按钮")->isEnabled());
    QVERIFY(!Button("从服务器删除_按钮")->isEnabled());
    QVERIFY(Button("更新信息_按钮")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("信息采集完毕!"), 20000);
    QTRY_COMPARE(Offers()->rowCount(), 60);
    QVERIFY(Button("开始采集_按钮")->isEnabled());
    QVERIFY(!Button("停止采集_按钮")->isEnabled());
    QCOMPARE(Cell(0, 2), QStringLiteral("extra14"));
    // 信息网址 is the offer's own page, as the offer-management list links it.
    QCOMPARE(Cell(0, 4), QString::fromStdString("http://" + state_->endpoints.MarketplaceOfferHost +
                                                "/offer/detail.htm?offerId=") +
                             Cell(0, 1));
    QSet<QString> ids;
    for (int r = 0; r < 60; ++r) ids.insert(Cell(r, 1));
    QCOMPARE(ids.size(), 60);
    // Pages 3..3 again after 1..3: the list is cleared first, so page 3 alone.
    Collect("3", "3");
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("信息采集完毕!"), 20000);
    QTRY_COMPARE(Offers()->rowCount(), 20);
    Collect("", "");  // empty boxes: page 1 only
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("信息采集完毕!"), 20000);
    QTRY_COMPARE(Offers()->rowCount(), 20);
    Collect("1", "3");
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("信息采集完毕!"), 20000);
    QTRY_COMPARE(Offers()->rowCount(), 60);
  }

  void tickingButtons() {
    Tick(1);
    Press("反选_按钮");
    QCOMPARE(Offers()->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(Offers()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    Press("反选_按钮");
    Press("全选_按钮");
    for (int r = 0; r < 60; ++r)
      QCOMPARE(Offers()->index(r, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    Press("反选_按钮");
    for (int r = 0; r < 60; ++r)
      QCOMPARE(Offers()->index(r, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
  }

  void deleteWithNothingTickedSaysSo() {
    ui::testing::SuppressMessages(true);
    gMarket->ClearRecord();
    ui::testing::TakeShownTexts();
    Press("从服务器删除_按钮");
    QCOMPARE(ui::testing::TakeShownTexts(),
             QStringList{QStringLiteral("请先勾选要从服务器删除的信息。")});
    QCOMPARE(Offers()->rowCount(), 60);
    QTest::qWait(300);  // checks that nothing is sent meanwhile
    for (const demo::RecordedRequest& r : gMarket->Requests()) {
      QVERIFY2(r.path != "/member/my022.php", r.query.c_str());
    }
  }

  void deleteNeedsThePortalLoginAndReportsEachRow() {
    Tick(2);
    Tick(3);
    Tick(5);
    Tick(20);  // listed days ago (the 15 newest are today's)
    const QString failing = Cell(2, 1), gone1 = Cell(3, 1), gone2 = Cell(5, 1), kept = Cell(4, 1);
    const QString refused = Cell(20, 1);
    gMarket->SetFailingDeletion(failing.toStdString());
    // Refused in words that name no failure: only the list, read again, shows it.
    gMarket->SetWordedRefusal(refused.toStdString(), "您没有权限进行此操作");

    // No portal cookies yet: nothing is sent, the rows say why, and the tools' own browser
    // window offers the login; the offer form's browser keeps its page.
    Browser& offerBrowser = *market_->OfferBrowser();
    // (a page that stands for the form: the browser itself is not logged in here)
    const QString formAddress =
        QString::fromStdString("http://" + state_->endpoints.MarketplaceHomeHost + "/");
    NavigateBrowser(offerBrowser, formAddress);
    QTRY_VERIFY_WITH_TIMEOUT(CurrentAddress(offerBrowser) == formAddress && !offerBrowser.Loading(),
                             10000);
    const int tab = window_->Tabs()->currentIndex();
    gMarket->ClearRecord();
    ui::testing::SetNextAnswer(QMessageBox::Yes);
    Press("从服务器删除_按钮");
    QTRY_COMPARE(Cell(2, 5), QStringLiteral("删除失败：未登录门户网站"));
    ToolsBrowserWindow& tools = market_->ToolsBrowser();
    QVERIFY(tools.isVisible());
    Browser& browser = tools.View();
    QTRY_VERIFY_WITH_TIMEOUT(CurrentAddress(browser).contains("portal.demo.test/member/my022.php"),
                             10000);
    QCOMPARE(window_->Tabs()->currentIndex(), tab);
    QCOMPARE(CurrentAddress(offerBrowser), formAddress);
    Press("刷新网页_按钮");  // reloads the form, not the portal
    QTest::qWait(300);
    QTRY_VERIFY_WITH_TIMEOUT(!offerBrowser.Loading(), 10000);
    QCOMPARE(CurrentAddress(offerBrowser), formAddress);
    auto formReady = [&] {
      auto v = orvanta::testing::Await<QVariant>([&](auto done) {
        EvalPageScript(BrowserDocument(browser), "!!document.getElementById('portal_login')", done);
      });
      return v && v->toBool();
    };
    QTRY_VERIFY_WITH_TIMEOUT(formReady(), 10000);
    RunPageScript(BrowserDocument(browser),
                  "document.getElementById('username').value='demo';"
                  "document.getElementById('password').value='demo123';"
                  "document.getElementById('portal_submit').click();");
    const std::string portalHost = state_->endpoints.PortalHost;
    QTRY_VERIFY_WITH_TIMEOUT(
        !state_->market.browserCookies.ReadBrowserCookies(portalHost, time(nullptr)).empty(),
        10000);
    for (const demo::RecordedRequest& r : gMarket->Requests()) {
      QVERIFY2(r.query.find("action=delete") == std::string::npos, r.query.c_str());
    }

    // Logged in to the portal, the program asks first, naming how many offers; "否" sends
    // nothing and changes nothing.
    window_->PressHeaderObject(7);
    gMarket->ClearRecord();
    ui::testing::TakeShownTexts();
    ui::testing::SetNextAnswer(QMessageBox::No);
    Press("从服务器删除_按钮");
    QCOMPARE(ui::testing::TakeShownTexts(),
             QStringList{QStringLiteral("确定要从服务器删除选中的 4 条信息吗？")});
    QTest::qWait(300);  // checks that "否" starts nothing meanwhile
    QCOMPARE(Offers()->rowCount(), 60);
    QCOMPARE(Cell(3, 1), gone1);
    QCOMPARE(Cell(3, 5), QStringLiteral("删除失败：未登录门户网站"));
    for (const demo::RecordedRequest& r : gMarket->Requests()) {
      QVERIFY2(r.query.find("action=delete") == std::string::npos, r.query.c_str());
    }

    // "是": the two adjacent ticked rows and one more; the portal refuses the first with an
    // alert on a page it answers with 200, and that row stays.
    ui::testing::SetNextAnswer(QMessageBox::Yes);
    Press("从服务器删除_按钮");
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("信息删除完毕！"), 20000);
    QTRY_COMPARE(Offers()->rowCount(), 58);
    QCOMPARE(Cell(2, 1), failing);
    QCOMPARE(Cell(2, 5), QStringLiteral("删除失败：系统繁忙，操作失败"));
    QCOMPARE(Cell(3, 1), kept);
    QCOMPARE(Cell(3, 5), QString());
    QCOMPARE(Cell(18, 1), refused);
    QCOMPARE(Cell(18, 5), QStringLiteral("删除失败：删除后仍在列表中"));
    QVERIFY(!panel_->List().IsOfferListed(gone1.toStdString()));
    QVERIFY(!panel_->List().IsOfferListed(gone2.toStdString()));
    int deletions = 0;
    for (const demo::RecordedRequest& r : gMarket->Requests()) {
      if (r.query.find("action=delete") == std::string::npos) continue;
      ++deletions;
      QVERIFY(r.query.rfind("mid=5&action=delete&itemid=", 0) == 0);
      QVERIFY(r.cookie.find("portal_sid=") != std::string::npos);
      QVERIFY2(r.cookie.find("cookie2") == std::string::npos, r.cookie.c_str());
    }
    QCOMPARE(deletions, 4);
  }

  void refreshAndPing() {
    // Ticked: row 2 (its offer still exists), row 18 (whose refresh the portal refuses in its
    // own words: the list keeps its old date) and row 0; the rest unticked.
    Tick(0);
    clock_.SetWallBase(std::chrono::system_clock::now().time_since_epoch());  // today's list
    Press("更新信息_按钮");
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("更新信息完毕！"), 20000);
    QTRY_COMPARE(Cell(0, 5), QStringLiteral("更新成功"));
    QCOMPARE(Cell(2, 5), QStringLiteral("更新成功"));
    QCOMPARE(Cell(18, 5), QStringLiteral("更新失败：更新后列表中的日期未变"));
    QCOMPARE(Cell(1, 5), QString());
    QVERIFY(Offers()->setData(Offers()->index(18, 0), Qt::Unchecked, Qt::CheckStateRole));

    Press("把信息推送到百度_按钮");
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("信息全部推送完毕！"), 20000);
    QTRY_COMPARE(Cell(0, 5), QStringLiteral("推送百度成功"));
    QCOMPARE(Cell(2, 5), QStringLiteral("推送百度成功"));
    const std::string record = gMarket->RecordJson();
    QVERIFY(record.find("\"articleUrl\":\"" + Cell(0, 4).toStdString() + "\"") !=
            std::string::npos);
  }

  void exportWritesTheListAsCsv() {
    const QString path = QString::fromStdString(dir_->Path()) + "/offers.csv";
    ui::testing::SetNextFileName(path);
    Press("导出数据_按钮");
    QCOMPARE(Status(), QStringLiteral("已导出58条信息到 ") + path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 59);
    QCOMPARE(lines[0], QStringLiteral("ID号,标题,更新日期,信息网址,处理结果"));
    QVERIFY(lines[1].startsWith(Cell(0, 1) + "," + Cell(0, 2) + ","));
    QVERIFY(lines[1].contains("," + Cell(0, 4) + ","));
    QVERIFY(lines[1].endsWith(",推送百度成功"));

    ui::testing::SetNextFileName(QString::fromStdString(dir_->Path()) + "/no/such/dir/x.csv");
    Press("导出数据_按钮");
    QVERIFY(Status().startsWith(QStringLiteral("导出数据失败：")));
  }

  // The browser still holds the portal cookie, but the portal has ended that login: it answers
  // the delete with its login form. The rows stay and say so, and nothing more is sent.
  void aDeleteAnsweredByTheLoginPageKeepsItsRows() {
    const QString first = Cell(0, 1), second = Cell(2, 1);
    QCOMPARE(Offers()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(Offers()->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    gMarket->ExpirePortalSessions();
    gMarket->ClearRecord();
    ui::testing::SetNextAnswer(QMessageBox::Yes);
    Press("从服务器删除_按钮");
    const QString failed = QStringLiteral("删除失败：") + QString::fromUtf8(kPortalLoginExpired);
    QTRY_COMPARE_WITH_TIMEOUT(Status(), failed, 20000);
    QCOMPARE(Offers()->rowCount(), 58);
    QCOMPARE(Cell(0, 1), first);
    QCOMPARE(Cell(0, 5), failed);
    QCOMPARE(Cell(2, 1), second);
    QCOMPARE(Cell(2, 5), failed);
    int deletions = 0;
    for (const demo::RecordedRequest& r : gMarket->Requests()) {
      if (r.query.find("action=delete") != std::string::npos) ++deletions;
    }
    QCOMPARE(deletions, 1);
  }

  void stopEndsTheRunAfterTheCurrentPage() {
    gMarket->SetFault("/offer/manage.htm", {demo::Fault::Slow, 400});
    Collect("1", "3");
    QTRY_VERIFY_WITH_TIMEOUT(Offers()->rowCount() > 0, 10000);
    Press("停止采集_按钮");
    QVERIFY(Button("开始采集_按钮")->isEnabled());
    QVERIFY(!Button("停止采集_按钮")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("停止采集信息！"), 10000);
    QTest::qWait(1000);  // checks that no further page is collected meanwhile
    QVERIFY(Offers()->rowCount() <= 40);
    QVERIFY(Status() != QStringLiteral("信息采集完毕!"));
    gMarket->SetFault("/offer/manage.htm", {});
    Press("清空供求列表_按钮");
    QCOMPARE(Offers()->rowCount(), 0);
  }

  // Long work names its step in the status bar, counted within the work, and its last text
  // stays: a collection counts its pages, a ping the ticked rows. The ping announces each offer's
  // own page; a row without one is counted but not sent.
  void longWorkShowsItsProgress() {
    gate_.SetOpen(false);
    panel_->SetClock(gate_);
    Collect("1", "3");
    QCOMPARE(StatusesThroughPauses(QStringLiteral("信息采集完毕!")),
             (QStringList{"正在采集第 1/3 页", "正在采集第 2/3 页", "正在采集第 3/3 页",
                          "信息采集完毕!"}));
    // An offer listed without a link of its own, last.
    (void)panel_->List().AppendNew({{"580999999", "没有链接的信息", "2026-12-13 18:40"}});
    const int last = static_cast<int>(panel_->List().RowCount()) - 1;
    panel_->Model()->Flush();
    QCOMPARE(Cell(last, 4), QString());
    for (int row : {0, 2, last}) Tick(row);
    gMarket->ClearRecord();
    window_->ShowStatus(QString());
    Press("把信息推送到百度_按钮");
    QCOMPARE(StatusesThroughPauses(QStringLiteral("信息全部推送完毕！")),
             (QStringList{"正在推送第 1/3 条", "正在推送第 2/3 条", "正在推送第 3/3 条",
                          "信息全部推送完毕！"}));
    QTRY_COMPARE(Cell(last, 5), QStringLiteral("推送百度失败：没有信息页面地址"));
    QCOMPARE(Cell(0, 5), QStringLiteral("推送百度成功"));
    QCOMPARE(Cell(2, 5), QStringLiteral("推送百度成功"));
    const std::string record = gMarket->RecordJson();
    for (int row : {0, 2}) {
      QVERIFY2(
          record.find("\"articleUrl\":\"" + Cell(row, 4).toStdString() + "\"") != std::string::npos,
          record.c_str());
    }
    int pings = 0;
    for (const demo::RecordedRequest& r : gMarket->Requests()) pings += r.path == "/ping/RPC2";
    QCOMPARE(pings, 2);
    Press("清空供求列表_按钮");
  }

  void inclusionQuery() {
    Find<QTabWidget>("选择夹2")->setCurrentIndex(1);
    auto* results = Find<QTableWidget>("收录查询_超级列表框");
    QCOMPARE(results->horizontalHeaderItem(0)->text(), QStringLiteral("查询日期"));
    QCOMPARE(results->columnWidth(0), 200);
    QCOMPARE(results->horizontalHeaderItem(1)->text(), QStringLiteral("关键词"));
    QCOMPARE(results->columnWidth(6), 115);
    // An empty keyword is refused: no request, no row.
    ui::testing::SuppressMessages(true);
    (void)ui::testing::TakeShownTexts();
    for (const char* blank : {"", "  "}) {
      Find<QLineEdit>("编辑框1")->setText(QString::fromUtf8(blank));
      Press("查询关键词收录_按钮");
      QCOMPARE(ui::testing::TakeShownTexts(),
               QStringList{QStringLiteral("请输入要查询的关键词！")});
      QVERIFY(Button("查询关键词收录_按钮")->isEnabled());
    }
    QCOMPARE(results->rowCount(), 0);

    window_->ShowStatus(QString());
    Find<QLineEdit>("编辑框1")->setText(QStringLiteral("胶水"));
    Press("查询关键词收录_按钮");
    QVERIFY(!Button("查询关键词收录_按钮")->isEnabled());
    QVERIFY(!Find<QLabel>("查询收录状态_标签")->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(results->rowCount(), 1, 20000);
    QCOMPARE(Status(), QStringLiteral("收录查询完毕！"));
    QVERIFY(Button("查询关键词收录_按钮")->isEnabled());
    QVERIFY(Find<QLabel>("查询收录状态_标签")->isHidden());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                .match(results->item(0, 0)->text())
                .hasMatch());
    QCOMPARE(results->item(0, 1)->text(), QStringLiteral("胶水"));
    for (int c = 2; c < 7; ++c)
      QVERIFY(results->item(0, c)->text().startsWith(QStringLiteral("约")));

    // A click in the list opens the chosen period's search page for the current keyword.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    Find<QComboBox>("组合框1")->setCurrentIndex(2);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, QPoint(10, 80));
    QDesktopServices::unsetUrlHandler("http");
    QCOMPARE(catcher.opened.size(), 1);
    QCOMPARE(
        catcher.opened[0].toString(QUrl::FullyEncoded),
        QStringLiteral("http://www.baidu.com/s?q1=&q2=%BD%BA%CB%AE&q3=&q4=&rn=10&lm=30&ct=0&ft="
                       "&q5=&q6=demo.test&tn=baiduadv"));

    // A second keyword: its row says which it was, and a click on the first row searches for
    // that row's keyword, whatever is typed now.
    Find<QLineEdit>("编辑框1")->setText(QStringLiteral("油漆"));
    Press("查询关键词收录_按钮");
    QTRY_COMPARE_WITH_TIMEOUT(results->rowCount(), 2, 20000);
    QCOMPARE(results->item(1, 1)->text(), QStringLiteral("油漆"));
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                      results->visualItemRect(results->item(0, 3)).center());
    QDesktopServices::unsetUrlHandler("http");
    QCOMPARE(catcher.opened.size(), 2);
    QVERIFY(catcher.opened[1].toString(QUrl::FullyEncoded).contains("q2=%BD%BA%CB%AE&"));
    Press("清空查询数据_按钮");
    QCOMPARE(results->rowCount(), 0);
  }

  // Last: closing the window while a collection page and a delete request hang on a server
  // that never answers. Both requests are cancelled: the window is gone long before their
  // time-out (60 s for a page). The bound tells cancelled from timed out; it measures no speed.
  void closingDuringStalledRequestsEndsTheWorkers() {
    Find<QTabWidget>("选择夹2")->setCurrentIndex(0);
    Collect("1", "3");
    QTRY_COMPARE_WITH_TIMEOUT(Status(), QStringLiteral("信息采集完毕!"), 20000);
    panel_->SetClock(RealClock());
    Press("全选_按钮");
    gMarket->SetFault("/offer/manage.htm", {demo::Fault::Stall});
    gMarket->SetFault("/member/my022.php", {demo::Fault::Stall});
    gMarket->ClearRecord();
    auto inFlight = [](const char* path) {
      for (const demo::RecordedRequest& r : gMarket->Requests()) {
        if (r.path == path) return true;
      }
      return false;
    };
    ui::testing::SetNextAnswer(QMessageBox::Yes);
    Press("从服务器删除_按钮");
    // The next collection clears the list: it starts once the delete hangs on its first row.
    QTRY_VERIFY_WITH_TIMEOUT(inFlight("/member/my022.php"), 10000);
    Collect("1", "50");
    QTRY_VERIFY_WITH_TIMEOUT(inFlight("/offer/manage.htm"), 10000);
    QElapsedTimer timer;
    timer.start();
    window_.reset();
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    gMarket->SetFault("/offer/manage.htm", {});
    gMarket->SetFault("/member/my022.php", {});
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<ToolsOfferTest>(argc, argv, gMarket);
}

#include "tools_offer_test.moc"

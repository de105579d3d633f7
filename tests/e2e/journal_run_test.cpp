// A run's submissions reach the publish journal through the real windows: log in with the demo
// account, publish a title the marketplace takes and one it refuses, and find both entries in
// dat.db (title, outcome, reason, the offer ID the answer names beside a link to another offer,
// configuration and account),
// still there when the file is opened again as after a restart.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "app/Pages.h"
#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "journal/JournalStore.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"
#include "publish/ui/PublishRun.h"
#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;

namespace {
// Drives a whole publishing session through the real main window and then reads the journal back
// from disk. The setup builds the state, opens the journal on the configuration database and only
// then creates the window and its pages, which work on that state. The one test fills the title
// list, logs in, starts the run, and waits first for the scheduler to stop and then for the
// journal rows to appear. A second store on the same file stands in for the next program start.
demo::DemoMarket* gMarket = nullptr;
}  // namespace

class JournalRunTest : public QObject {
  Q_OBJECT

 private:
  orvanta::testing::DemoPublishing demo_;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*demo_.window, name);
  }

 private slots:
  void initTestCase() {
    const QString setUp = demo_.Start(*gMarket);
    QVERIFY2(setUp.isEmpty(), qPrintable(setUp));
  }
  void cleanupTestCase() { demo_.window.reset(); }

  void aRunsSubmissionsAreJournalledAndSurviveARestart() {
    demo_.state->titleList.Clear();
    // A title of blanks passes the program's own check; the marketplace refuses it.
    for (const char* title : {"发布记录 演示产品", "  "}) demo_.state->titleList.AppendTitle(title);
    QTest::mouseClick(Find<QRadioButton>("fabuleixing1"), Qt::LeftButton);
    LoginWindow* login = demo_.market->CurrentLoginWindow();
    QVERIFY(login && login->isVisible());
    const QString failure = orvanta::testing::LogInToTheOfferForm(
        *login, *demo_.market, demo_.state->endpoints.OfferFormAddress());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    Find<QLineEdit>("发布间隔起始_编辑框")->setText("20");
    Find<QLineEdit>("发布间隔结束_编辑框")->setText("30");

    Find<QPushButton>("发布信息_按钮")->click();
    QVERIFY(demo_.run->Scheduler().Running());
    QTRY_VERIFY_WITH_TIMEOUT(!demo_.run->Scheduler().Running(), 120000);
    auto journalled = [this] {
      auto n = demo_.state->journal->Count({});
      return n.HasValue() && n.Value() == 2;
    };
    QVERIFY(orvanta::testing::WaitUntil(journalled, 30000));

    // A restart: the file opened afresh by a store of its own.
    JournalStore reopened(demo_.state->configStore->DatabasePath());
    auto rows = reopened.Page({}, std::nullopt, 10);
    QVERIFY(rows.HasValue());
    QCOMPARE(rows.Value().size(), size_t(2));
    const JournalEntry* taken = nullptr;
    const JournalEntry* refused = nullptr;
    for (const JournalRow& row : rows.Value()) {
      (row.entry.title == "发布记录 演示产品" ? taken : refused) = &row.entry;
    }
    QVERIFY(taken && refused);
    QVERIFY2(taken->outcome == JournalOutcome::kSucceeded, taken->reason.c_str());
    QCOMPARE(std::string(JournalOutcomeText(taken->outcome)), std::string("成功"));
    // The answer also links to the previous offer, above the news: the ID is the new one's.
    const std::string record = gMarket->RecordJson();
    const std::string accepted = "\"accepted\":true";
    const size_t at = record.rfind("{\"id\":", record.find(accepted));
    QVERIFY(record.find(accepted) != std::string::npos && at != std::string::npos);
    const std::string received = record.substr(at + 6, record.find(',', at) - at - 6);
    QCOMPARE(taken->offerId, received);
    QCOMPARE(taken->rowNumber, 1L);
    QCOMPARE(taken->publishType, std::string("供应信息"));
    QCOMPARE(taken->configuration, std::string("默认配置"));
    QCOMPARE(taken->account, std::string(demo::kDemoAccount));
    QCOMPARE(taken->httpStatus, 200);
    QCOMPARE(refused->outcome, JournalOutcome::kFailed);
    QCOMPARE(refused->reason, std::string("标题信息内容不能为空"));
    QVERIFY(refused->offerId.empty());

    // And the seller finds them in the window "发布记录".
    Find<QPushButton>("发布记录_按钮")->click();
    auto* journal = Find<QWidget>("发布记录_窗口");
    QVERIFY(journal->isVisible());
    auto* count = orvanta::testing::RequireChild<QLabel>(*journal, "发布记录_条数_标签");
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QStringLiteral("共 2 条"), 10000);
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<JournalRunTest>(argc, argv, gMarket);
}

#include "journal_run_test.moc"

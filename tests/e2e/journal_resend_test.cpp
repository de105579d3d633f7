// Failures sent again from the window "发布记录" of the program's own wiring, against the demo
// marketplace: "重新发布全部失败" selects the failed title in the list and appends (after the
// question) one the list no longer holds, skips a failure a later success settled and refuses
// another account's entry; the next run publishes exactly those two, once each, and leaves the
// other rows of the list alone. Then "发布结束后自动核对上线": a run that publishes checks its
// offer on the offer list by itself, and the status bar adds the verdict to the run's summary.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <ctime>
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
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

using namespace orvanta;
using namespace orvanta::ui;

namespace {
demo::DemoMarket* gMarket = nullptr;

// How many offers with this subject the demo took (its record names the subject again among
// the form's fields).
int Received(const std::string& subject) {
  const std::string record = gMarket->RecordJson();
  const std::string needle = "\"accepted\":true,\"reason\":\"\",\"account\":\"" +
                             std::string(demo::kDemoAccount) + "\",\"subject\":\"" + subject +
                             "\",\"details\"";
  int n = 0;
  for (size_t at = record.find(needle); at != std::string::npos; at = record.find(needle, at + 1))
    ++n;
  return n;
}

JournalEntry Entry(std::int64_t ago, JournalOutcome outcome, std::string title,
                   std::string account = demo::kDemoAccount) {
  JournalEntry e;
  e.timeUtc = static_cast<std::int64_t>(std::time(nullptr)) - ago;
  e.configuration = "默认配置";
  e.account = std::move(account);
  e.title = std::move(title);
  e.outcome = outcome;
  if (outcome == JournalOutcome::kFailed) e.reason = "网络错误";
  return e;
}
}  // namespace

class JournalResendTest : public QObject {
  Q_OBJECT

 private:
  orvanta::testing::DemoPublishing demo_;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*demo_.window, name);
  }

  void RunToItsEnd() {
    Find<QPushButton>("发布信息_按钮")->click();
    QVERIFY(demo_.run->Scheduler().Running());
    QTRY_VERIFY_WITH_TIMEOUT(!demo_.run->Scheduler().Running(), 120000);
  }

 private slots:
  void initTestCase() {
    const QString setUp = demo_.Start(*gMarket);
    QVERIFY2(setUp.isEmpty(), qPrintable(setUp));

    QTest::mouseClick(Find<QRadioButton>("fabuleixing1"), Qt::LeftButton);
    LoginWindow* login = demo_.market->CurrentLoginWindow();
    QVERIFY(login && login->isVisible());
    const QString failure = orvanta::testing::LogInToTheOfferForm(
        *login, *demo_.market, demo_.state->endpoints.OfferFormAddress());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    Find<QLineEdit>("发布间隔起始_编辑框")->setText("20");
    Find<QLineEdit>("发布间隔结束_编辑框")->setText("30");
  }
  void cleanupTestCase() { demo_.window.reset(); }

  void aFailedTitleSentAgainFromTheJournalIsPublishedOnce() {
    demo_.state->titleList.Clear();
    const TitleRowInput rows[] = {{"重发演示 甲", "", "发布失败[原因]:网络错误"},
                                  {"重发演示 乙", "", ""},
                                  {"从未发布 丙", "", ""}};
    demo_.state->titleList.AppendRows(rows);
    const std::vector<JournalEntry> entries = {
        Entry(900, JournalOutcome::kFailed, "重发演示 甲"),
        Entry(800, JournalOutcome::kFailed, "重发演示 乙"),
        Entry(700, JournalOutcome::kSucceeded, "重发演示 乙"),
        Entry(600, JournalOutcome::kFailed, "别的账号 丁", "another_shop"),
        Entry(500, JournalOutcome::kFailed, "已删去 戊"),
    };
    QVERIFY(demo_.state->journal->Append(entries));

    Find<QPushButton>("发布记录_按钮")->click();
    auto* journal = Find<QWidget>("发布记录_窗口");
    auto* count = orvanta::testing::RequireChild<QLabel>(*journal, "发布记录_条数_标签");
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QStringLiteral("共 5 条"), 10000);
    orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
    (void)orvanta::ui::testing::TakeShownTexts();
    orvanta::testing::RequireChild<QPushButton>(*journal, "重新发布全部失败_按钮")->click();
    auto* line = orvanta::testing::RequireChild<QLabel>(*journal, "发布记录_提示_标签");
    QTRY_VERIFY_WITH_TIMEOUT(line->text().startsWith(QStringLiteral("已选中")), 10000);
    QCOMPARE(line->text(), QStringLiteral("已选中 2 个标题，下次开始发布时重新发布（其中 1 个已添加"
                                          "到列表末尾）；其中 1 条之后已发布成功，已跳过；1 条属于"
                                          "其他账号，已拒绝"));
    const QStringList shown = orvanta::ui::testing::TakeShownTexts();
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown.join('|').contains(QStringLiteral("another_shop")), qPrintable(shown.join('|')));
    QVERIFY(shown.join('|').contains(QStringLiteral("有 1 个标题已不在标题列表中")));
    QCOMPARE(demo_.state->titleList.RowCount(), size_t(4));
    QCOMPARE(demo_.state->titleList.SelectedRows(), (std::vector<size_t>{0, 3}));
    QCOMPARE(demo_.state->titleList.Row(0)->status, std::string());
    // The list's caption counts the appended row.
    auto captionSays = [this](const QString& text) {
      for (const QLabel* label : demo_.window->findChildren<QLabel*>())
        if (label->text() == text) return true;
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(captionSays(QStringLiteral("共：4 条")), 5000);
    journal->close();

    RunToItsEnd();
    QCOMPARE(demo_.window->StatusText(2), QStringLiteral("发布结束：成功 2，失败 0，跳过 0"));
    QCOMPARE(Received("重发演示 甲"), 1);
    QCOMPARE(Received("已删去 戊"), 1);
    QCOMPARE(Received("重发演示 乙"), 0);
    QCOMPARE(Received("从未发布 丙"), 0);
    QCOMPARE(Received("别的账号 丁"), 0);
    QCOMPARE(demo_.state->titleList.Row(1)->status, std::string());

    // "重新发布选中": 甲's old failure, now settled by this run's success, and that success.
    Find<QPushButton>("发布记录_按钮")->click();
    QTRY_COMPARE_WITH_TIMEOUT(count->text(), QStringLiteral("共 7 条"), 10000);
    auto* table = orvanta::testing::RequireChild<QTableView>(*journal, "发布记录_表格");
    auto& model = *table->model();
    QTRY_VERIFY_WITH_TIMEOUT(
        model.data(model.index(6, 4)).toString() == QStringLiteral("重发演示 甲"), 10000);
    table->clearSelection();
    for (int row = 0; row < 7; ++row) {
      if (model.data(model.index(row, 4)).toString() == QStringLiteral("重发演示 甲"))
        table->selectionModel()->select(model.index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    orvanta::testing::RequireChild<QPushButton>(*journal, "重新发布选中_按钮")->click();
    QTRY_VERIFY_WITH_TIMEOUT(line->text().startsWith(QStringLiteral("没有")), 10000);
    QCOMPARE(line->text(),
             QStringLiteral("没有可重新发布的标题；其中 1 条之后已发布成功，已跳过；1 条"
                            "不是失败记录，未重新发布"));
    journal->close();
  }

  void aRunWithSuccessesChecksItsOffersOnTheListByItself() {
    // The entries of the run before are in an earlier second: only this run's are checked.
    QTest::qWait(1100);
    demo_.state->titleList.Clear();
    demo_.state->titleList.AppendTitle("自动核对 演示产品");
    Find<QCheckBox>("发布结束后自动核对上线_选择框")->setChecked(true);
    RunToItsEnd();
    QTRY_COMPARE_WITH_TIMEOUT(
        demo_.window->StatusText(2),
        QStringLiteral("发布结束：成功 1，失败 0，跳过 0；已上线 1 / 未找到 0"), 60000);
    auto rows = demo_.state->journal->Page({}, std::nullopt, 1);
    QVERIFY(rows.HasValue() && rows.Value().size() == 1);
    QCOMPARE(rows.Value().front().entry.title, std::string("自动核对 演示产品"));
    QVERIFY(rows.Value().front().live == LiveState::kOnline);
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<JournalResendTest>(argc, argv, gMarket);
}

#include "journal_resend_test.moc"

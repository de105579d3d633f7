// No title posted twice, through the real windows and the demo marketplace: a title published by
// one run is skipped by the next (the list's copy has a stray full-width space), its row names
// the date and the offer ID the marketplace gave, the end counts it as skipped, the journal keeps
// the skip, and only the new title reaches the marketplace; unticking the box posts it again.
#include <QCheckBox>
#include <QDate>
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
demo::DemoMarket* gMarket = nullptr;

int AcceptedOffers() {
  const std::string record = gMarket->RecordJson();
  int n = 0;
  for (size_t at = record.find("\"accepted\":true"); at != std::string::npos;
       at = record.find("\"accepted\":true", at + 1))
    ++n;
  return n;
}
}  // namespace

class PublishNoRepeatTest : public QObject {
  Q_OBJECT

 private:
  orvanta::testing::DemoPublishing demo_;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*demo_.window, name);
  }
  std::int64_t Entries() {
    auto n = demo_.state->journal->Count({});
    return n.HasValue() ? n.Value() : -1;
  }
  // Presses "开始发布" and waits for the run's end and for its `entries` in the journal.
  QString RunOnce(std::int64_t entries) {
    const std::int64_t entriesAfter = Entries() + entries;
    Find<QPushButton>("发布信息_按钮")->click();
    if (!demo_.run->Scheduler().Running()) return demo_.window->StatusText(2);
    if (!QTest::qWaitFor([this] { return !demo_.run->Scheduler().Running(); }, 120000))
      return QStringLiteral("<still running>");
    const bool written = orvanta::testing::WaitUntil(
        [&] { return Entries() == entriesAfter; }, 30000);
    return written ? demo_.window->StatusText(2)
                   : QStringLiteral("<journal: %1 of %2> %3 / %4")
                         .arg(Entries())
                         .arg(entriesAfter)
                         .arg(demo_.window->StatusText(2))
                         .arg(QString::fromStdString(demo_.state->titleList.Row(0)->status));
  }

 private slots:
  void initTestCase() {
    const QString setUp = demo_.Start(*gMarket, 20);
    QVERIFY2(setUp.isEmpty(), qPrintable(setUp));
  }
  void cleanupTestCase() { demo_.window.reset(); }

  void aTitlePublishedByOneRunIsSkippedByTheNext() {
    demo_.state->titleList.Clear();
    demo_.state->titleList.AppendTitle("去重 演示保温杯");
    demo_.state->titleList.AppendTitle("去重 演示水壶");
    QTest::mouseClick(Find<QRadioButton>("fabuleixing1"), Qt::LeftButton);
    LoginWindow* login = demo_.market->CurrentLoginWindow();
    QVERIFY(login && login->isVisible());
    const QString failure = orvanta::testing::LogInToTheOfferForm(
        *login, *demo_.market, demo_.state->endpoints.OfferFormAddress());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    Find<QLineEdit>("发布间隔起始_编辑框")->setText("20");
    Find<QLineEdit>("发布间隔结束_编辑框")->setText("30");
    auto* skipOn = Find<QCheckBox>("跳过已发布标题_选择框");
    QVERIFY(skipOn->isChecked());  // on by default, 30 days
    QCOMPARE(Find<QWidget>("跳过已发布天数_数字框")->property("value").toInt(), 30);

    QCOMPARE(RunOnce(2), QStringLiteral("发布结束：成功 2，失败 0，跳过 0"));
    QCOMPARE(AcceptedOffers(), 2);
    const JournalRow first = demo_.state->journal->Page({}, std::nullopt, 2).Value().back();
    QVERIFY2(first.entry.outcome == JournalOutcome::kSucceeded, first.entry.reason.c_str());
    QVERIFY(!first.entry.offerId.empty());

    // The next day's list holds the title again, typed with a full-width space after it.
    demo_.state->titleList.Clear();
    demo_.state->titleList.AppendTitle("去重 演示保温杯\xE3\x80\x80");
    demo_.state->titleList.AppendTitle("去重 演示茶杯");
    QCOMPARE(RunOnce(2), QStringLiteral("发布结束：成功 1，失败 0，跳过 1"));
    const std::string skipped = "已跳过：30天内已发布（" +
                                QDate::currentDate().toString("yyyy-MM-dd").toStdString() + "，" +
                                first.entry.offerId + "）";
    QCOMPARE(demo_.state->titleList.Row(0)->status, skipped);
    QCOMPARE(demo_.state->titleList.Row(1)->status, std::string("发布成功"));
    QCOMPARE(AcceptedOffers(), 3);
    JournalFilter skips;
    skips.outcomes = {JournalOutcome::kSkipped};
    const auto kept = demo_.state->journal->Page(skips, std::nullopt, 10).Value();
    QCOMPARE(kept.size(), size_t(1));
    QCOMPARE(kept[0].entry.title, std::string("去重 演示保温杯\xE3\x80\x80"));
    QCOMPARE(kept[0].entry.reason, skipped.substr(std::string("已跳过：").size()));

    // A seller who wants it posted again unticks the box.
    skipOn->click();
    QVERIFY(!skipOn->isChecked());
    demo_.state->titleList
        .DeselectAllTitles();  // the whole list again, not from the last row taken
    QCOMPARE(RunOnce(1), QStringLiteral("发布结束：成功 1，失败 0，跳过 1"));  // row 2 published
    QCOMPARE(demo_.state->titleList.Row(0)->status, std::string("发布成功"));
    QCOMPARE(AcceptedOffers(), 4);
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<PublishNoRepeatTest>(argc, argv, gMarket);
}

#include "publish_no_repeat_test.moc"

// The daily plan through the program's own windows against the demo marketplace: 定时开始 starts
// the run by itself (and says why when it cannot), and 每日上限 counts this account's successes of
// today from the journal, entries written before the run included, holds the run at the cap with
// its wait text and goes on with the next row on the next day (a fake clock).
#include <json-c/json.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <memory>

#include "app/Pages.h"
#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "journal/JournalStore.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"
#include "notify/ui/RunNotifier.h"
#include "publish/DailyPlan.h"
#include "publish/ui/PublishRun.h"
#include "publish/ui/TimedStartDriver.h"
#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;

namespace {
demo::DemoMarket* gMarket = nullptr;

// The subjects the demo marketplace accepted, in order.
std::vector<std::string> AcceptedSubjects() {
  std::vector<std::string> subjects;
  json_object* root = json_tokener_parse(gMarket->RecordJson().c_str());
  json_object* list = nullptr;
  if (root && json_object_object_get_ex(root, "offers", &list)) {
    for (size_t i = 0; i < json_object_array_length(list); ++i) {
      json_object* o = json_object_array_get_idx(list, i);
      json_object* v = nullptr;
      if (json_object_object_get_ex(o, "accepted", &v) && json_object_get_boolean(v) &&
          json_object_object_get_ex(o, "subject", &v)) {
        subjects.emplace_back(json_object_get_string(v));
      }
    }
  }
  json_object_put(root);
  return subjects;
}
}  // namespace

class PublishDailyPlanTest : public QObject {
  Q_OBJECT

 private:
  orvanta::testing::DemoPublishing demo_;
  TimedStartDriver* timedStart_ = nullptr;
  orvanta::testing::FakeClock clock_;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*demo_.window, name);
  }
  std::int64_t WallSeconds() const {
    return std::chrono::floor<std::chrono::seconds>(clock_.WallNow().time_since_epoch()).count();
  }
  // 定时开始 at the fake clock's current minute.
  void TimedStartNow() {
    Find<QCheckBox>("定时开始_选择框")->setChecked(true);
    const auto minute = clock_.LocalTimeOfDay().count() / 60;
    Find<QTimeEdit>("定时开始_时间框")->setTime(QTime(int(minute / 60), int(minute % 60)));
  }

 private slots:
  void initTestCase() {
    clock_.SetLocalTime(23, 40);
    const QString setUp = demo_.Start(*gMarket, 100, &clock_);
    QVERIFY2(setUp.isEmpty(), qPrintable(setUp));
    timedStart_ = demo_.window->findChild<TimedStartDriver*>(QStringLiteral("TimedStartDriver"));
    QVERIFY(timedStart_);
    QTest::mouseClick(Find<QRadioButton>("fabuleixing1"), Qt::LeftButton);
    LoginWindow* login = demo_.market->OpenLoginWindow(false);
    const QString failure = orvanta::testing::LogInToTheOfferForm(
        *login, *demo_.market, demo_.state->endpoints.OfferFormAddress());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    Find<QLineEdit>("发布间隔起始_编辑框")->setText("20");
    Find<QLineEdit>("发布间隔结束_编辑框")->setText("30");
  }
  void cleanupTestCase() { demo_.window.reset(); }

  void aTimedStartThatCannotRunSaysWhyInTheStatusBarAndANotice() {
    demo_.state->titleList.Clear();
    auto* notifier = demo_.window->findChild<RunNotifier*>(QStringLiteral("RunNotifier"));
    QVERIFY(notifier);
    QSignalSpy notices(notifier, &RunNotifier::noticeSent);
    TimedStartNow();
    timedStart_->CheckNow();
    QVERIFY(!demo_.run->Scheduler().Running());
    const QString said = QStringLiteral("定时开始未能开始：标题列表为空，请先导入或添加标题！");
    QCOMPARE(demo_.window->StatusText(2), said);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Orvanta：定时开始未能开始"));
    QVERIFY(notices.at(0).at(1).toString().startsWith(said));
    timedStart_->CheckNow();  // once a day: the same minute says nothing more
    QCOMPARE(notices.count(), 1);
  }

  void theNextDayItStartsByItselfAndTheCapCountsTheJournalOfToday() {
    clock_.Advance(std::chrono::hours(24));  // the next day, 23:40
    for (int i = 1; i <= 4; ++i)
      demo_.state->titleList.AppendTitle("每日上限 " + std::to_string(i));
    // Two successes of this account earlier today (a run before the program was restarted),
    // and entries the count must leave out.
    const std::string account = demo_.state->market.login.Account();
    QVERIFY(!account.empty());
    std::vector<JournalEntry> earlier(4);
    for (JournalEntry& e : earlier) {
      e.timeUtc = WallSeconds() - 3600;
      e.account = account;
      e.title = "早先";
      e.outcome = JournalOutcome::kSucceeded;
    }
    earlier[2].account = "another_shop";
    earlier[3].outcome = JournalOutcome::kFailed;
    QVERIFY(demo_.state->journal->Append(earlier));
    Find<QCheckBox>("每日上限_选择框")->setChecked(true);
    Find<QLineEdit>("每日上限_编辑框")->setText("3");
    gMarket->ClearRecord();
    TimedStartNow();

    timedStart_->CheckNow();
    QVERIFY(demo_.run->Scheduler().Running());
    const QString capped = QStringLiteral("今日已发布 3 条，已达上限，将于明天 00:00 继续");
    QTRY_COMPARE_WITH_TIMEOUT(demo_.window->StatusText(2), capped, 60000);
    QTest::qWait(500);  // held: nothing more goes out today
    QCOMPARE(AcceptedSubjects(), (std::vector<std::string>{"每日上限 1"}));
    QCOMPARE(demo_.window->StatusText(2), capped);
    QCOMPARE(demo_.state->titleList.Row(1)->status, std::string());

    clock_.Advance(std::chrono::minutes(25));  // 00:05: a new day, a new count
    QTRY_VERIFY_WITH_TIMEOUT(!demo_.run->Scheduler().Running(), 120000);
    QCOMPARE(demo_.window->StatusText(2), QStringLiteral("发布结束：成功 4，失败 0，跳过 0"));
    QCOMPARE(AcceptedSubjects(), (std::vector<std::string>{"每日上限 1", "每日上限 2", "每日上限 3",
                                                           "每日上限 4"}));
    QCOMPARE(demo_.run->Scheduler().SuccessesToday(), 3);
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<PublishDailyPlanTest>(argc, argv, gMarket);
}

#include "publish_daily_plan_test.moc"

// A run that loses its login or meets the marketplace's verification, through the real windows
// against the demo marketplace: the run pauses at the first such answer (one post at most reaches
// the dead session), nothing is written off as failed, the seller is told, and the run goes on
// with the same row: after a login through the login window, or after the verification's
// cool-down (a fake clock) with one trial offer. Every title is published once. A group robot
// that never answers neither stops nor slows a run. Each run's events, and the notice the robot
// never took, are read back in order from 发布记录 → 运行日志.
#include <json-c/json.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/Pages.h"
#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "journal/JournalStore.h"
#include "journal/ui/RunLogService.h"
#include "journal/ui/RunLogWindow.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"
#include "notify/ui/NotifySettingsStore.h"
#include "notify/ui/RunNotifier.h"
#include "publish/RunPause.h"
#include "publish/ui/PublishRun.h"
#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "support/FakeClock.h"
#include "support/SilentServer.h"
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;

namespace {
demo::DemoMarket* gMarket = nullptr;

struct Received {
  bool accepted = false;
  std::string reason, subject;
};

std::vector<Received> ReceivedOffers() {
  std::vector<Received> offers;
  json_object* root = json_tokener_parse(gMarket->RecordJson().c_str());
  json_object* list = nullptr;
  if (root && json_object_object_get_ex(root, "offers", &list)) {
    for (size_t i = 0; i < json_object_array_length(list); ++i) {
      json_object* o = json_object_array_get_idx(list, i);
      json_object* v = nullptr;
      Received r;
      if (json_object_object_get_ex(o, "accepted", &v)) r.accepted = json_object_get_boolean(v);
      if (json_object_object_get_ex(o, "reason", &v)) r.reason = json_object_get_string(v);
      if (json_object_object_get_ex(o, "subject", &v)) r.subject = json_object_get_string(v);
      offers.push_back(std::move(r));
    }
  }
  json_object_put(root);
  return offers;
}
}  // namespace

class PublishPauseTest : public QObject {
  Q_OBJECT

 private:
  orvanta::testing::DemoPublishing demo_;
  orvanta::testing::FakeClock clock_;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*demo_.window, name);
  }
  void ResetRows(int n) {
    demo_.state->titleList.Clear();
    for (int i = 1; i <= n; ++i)
      demo_.state->titleList.AppendTitle("暂停演示 " + std::to_string(i));
  }
  void LogIn() {
    LoginWindow* login = demo_.market->OpenLoginWindow(false);
    const QString failure = orvanta::testing::LogInToTheOfferForm(
        *login, *demo_.market, demo_.state->endpoints.OfferFormAddress());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
  }
  // The newest `n` rows of 发布记录 → 运行日志, oldest first, as "事件|内容", once every event
  // is written; every row is checked for the test's configuration.
  QStringList NewestRunLog(int n) {
    auto* service = demo_.window->findChild<RunLogService*>(QStringLiteral("RunLogService"));
    if (!service) return {QStringLiteral("no run log")};
    if (!QTest::qWaitFor([&] { return service->Pending() == 0; }, 30000)) return {"unwritten"};
    Find<QPushButton>("发布记录_按钮")->click();
    auto* button = Find<QPushButton>("运行日志_按钮");
    if (!button->isVisible()) return {QStringLiteral("no 运行日志 button")};
    button->click();
    auto* log = Find<RunLogWindow>("运行日志_窗口");
    QSignalSpy shown(log, &RunLogWindow::shown);
    log->Refresh();  // the press's own read may have ended already
    if (!shown.wait(10000)) return {QStringLiteral("not shown")};
    auto* table = Find<QTableWidget>("运行日志_表格");
    QStringList rows;
    for (int r = std::min(n, table->rowCount()) - 1; r >= 0; --r) {
      if (table->item(r, 1)->text() != QString::fromStdString(demo_.state->CurrentConfigName()))
        rows << QStringLiteral("wrong configuration: ") + table->item(r, 1)->text();
      rows << table->item(r, 3)->text() + "|" + table->item(r, 4)->text();
    }
    log->close();
    Find<QWidget>("发布记录_窗口")->close();
    return rows;
  }
  // Each title of the list accepted exactly once, every row published.
  void EveryTitlePublishedOnce() {
    std::map<std::string, int> accepted;
    for (const Received& r : ReceivedOffers()) accepted[r.subject] += r.accepted ? 1 : 0;
    for (size_t i = 0; i < demo_.state->titleList.RowCount(); ++i) {
      QCOMPARE(demo_.state->titleList.Row(i)->status, std::string("发布成功"));
      QCOMPARE(accepted[demo_.state->titleList.Title(i)], 1);
    }
  }

 private slots:
  void initTestCase() {
    const QString setUp = demo_.Start(*gMarket, 100, &clock_);
    QVERIFY2(setUp.isEmpty(), qPrintable(setUp));
    QTest::mouseClick(Find<QRadioButton>("fabuleixing1"), Qt::LeftButton);
    LogIn();
    Find<QLineEdit>("发布间隔起始_编辑框")->setText("20");
    Find<QLineEdit>("发布间隔结束_编辑框")->setText("30");
    // Every case posts the same titles again; that the journal remembers the earlier cases'
    // offers is not what these cases are about.
    Find<QCheckBox>("跳过已发布标题_选择框")->setChecked(false);
  }
  void cleanupTestCase() { demo_.window.reset(); }
  void cleanup() {
    if (demo_.run->Scheduler().Running()) demo_.run->StopRun();
  }

  void aLostLoginPausesAndTheLoginWindowCarriesOnWithTheSameRow() {
    ResetRows(10);
    gMarket->ClearRecord();
    gMarket->EndLoginsAfterOffers(3);
    // No password to try by itself: the seller logs in through the window.
    demo_.state->market.login.SetAccountCredentials("");
    auto* notifier = demo_.window->findChild<RunNotifier*>(QStringLiteral("RunNotifier"));
    QVERIFY(notifier);
    QSignalSpy notices(notifier, &RunNotifier::noticeSent);
    auto* start = Find<QPushButton>("发布信息_按钮");
    start->click();
    QTRY_COMPARE_WITH_TIMEOUT(demo_.run->Scheduler().Paused(), PauseReason::kSignIn, 120000);

    QVERIFY(demo_.window->StatusText(2).startsWith(QString::fromUtf8(kStatusPausedSignIn)));
    QCOMPARE(start->text(), QStringLiteral("继续发布"));
    QVERIFY(start->isEnabled());
    QCOMPARE(demo_.state->titleList.Row(3)->status, std::string(kRowPausedSignIn));
    QCOMPARE(notices.count(), 1);
    QVERIFY(notices.at(0).at(1).toString().startsWith(QString::fromUtf8(kStatusPausedSignIn)));
    // The automatic try found no password and said so; the window waits for the seller.
    LoginWindow* login = demo_.market->CurrentLoginWindow();
    QVERIFY(login && login->isVisible());
    QTRY_VERIFY(login->StatusText().startsWith(QStringLiteral("自动登录未成功")));
    QCOMPARE(demo_.window->StatusText(2), QString::fromUtf8(kStatusPausedSignIn));
    QTest::qWait(500);  // a paused run takes nothing meanwhile
    std::vector<Received> received = ReceivedOffers();
    QCOMPARE(received.size(), size_t(4));
    QCOMPARE(received[3].reason, std::string("no session"));
    for (size_t row = 4; row < 10; ++row) {
      QCOMPARE(demo_.state->titleList.Row(row)->status, std::string());
    }
    // The journal keeps the paused offer as unfinished, with its reason.
    JournalFilter unfinished;
    unfinished.outcomes = {JournalOutcome::kUnfinished};
    QTRY_VERIFY_WITH_TIMEOUT(demo_.state->journal->Count(unfinished).Value() == 1, 30000);
    const auto rows = demo_.state->journal->Page(unfinished, std::nullopt, 5);
    QCOMPARE(rows.Value().front().entry.reason, std::string(kReasonSignInLost));
    QCOMPARE(rows.Value().front().entry.title, demo_.state->titleList.Title(3));

    // The login comes back through the window: the run goes on by itself from row 4.
    LogIn();
    QTRY_VERIFY_WITH_TIMEOUT(!demo_.run->Scheduler().Running(), 120000);
    QCOMPARE(demo_.window->StatusText(2), QStringLiteral("发布结束：成功 10，失败 0，跳过 0"));
    QCOMPARE(ReceivedOffers().size(), size_t(11));
    EveryTitlePublishedOnce();
    QCOMPARE(start->text(), QStringLiteral("开始发布"));
    QCOMPARE(notices.count(), 2);
    QVERIFY(notices.at(1).at(1).toString().startsWith(QStringLiteral("发布结束：成功 10")));
    QCOMPARE(NewestRunLog(4).join('\n'),
             QStringList({QStringLiteral("开始|开始发布"),
                          QStringLiteral("暂停|") + QString::fromUtf8(kStatusPausedSignIn),
                          QStringLiteral("继续|继续发布"),
                          QStringLiteral("结束|发布结束：成功 10，失败 0，跳过 0")})
                 .join('\n'));
  }

  // With the password the seller typed this session, the login window logs in again by itself,
  // once, and the run goes on without anyone touching it.
  void theRememberedPasswordLogsInAgainByItself() {
    ResetRows(3);
    gMarket->ClearRecord();
    gMarket->EndLoginsAfterOffers(1);
    demo_.state->market.login.SetAccountCredentials(std::string(demo::kDemoAccount) + "," +
                                                    demo::kDemoPassword);
    Find<QPushButton>("发布信息_按钮")->click();
    QTRY_VERIFY_WITH_TIMEOUT(demo_.market->CurrentLoginWindow(), 60000);
    QPointer<LoginWindow> login = demo_.market->CurrentLoginWindow();
    const bool ended =
        orvanta::testing::WaitUntil([&] { return !demo_.run->Scheduler().Running(); }, 60000);
    QVERIFY2(ended, login ? qPrintable(login->StatusText()) : "no login window");
    QCOMPARE(demo_.window->StatusText(2), QStringLiteral("发布结束：成功 3，失败 0，跳过 0"));
    QCOMPARE(ReceivedOffers().size(), size_t(4));
    EveryTitlePublishedOnce();
    // Back on the form for the next test.
    QTRY_COMPARE_WITH_TIMEOUT(CurrentAddress(*demo_.market->OfferBrowser()),
                              QString::fromStdString(demo_.state->endpoints.OfferFormAddress()),
                              30000);
    QTRY_VERIFY_WITH_TIMEOUT(!demo_.market->OfferBrowser()->Loading(), 30000);
  }

  // A robot that never answers neither stops nor slows the run; its failure is said afterwards.
  void aDeadRobotNeverHoldsTheRun() {
    orvanta::testing::SilentServer robot;  // a robot that takes the connection, never answers
    auto* store =
        demo_.window->findChild<NotifySettingsStore*>(QStringLiteral("NotifySettingsStore"));
    auto* notifier = demo_.window->findChild<RunNotifier*>(QStringLiteral("RunNotifier"));
    QVERIFY(store && notifier);
    notifier->SetTimeoutSeconds(1);
    NotifySettings settings = store->Current();
    settings.wecomWebhook =
        "http://127.0.0.1:" + std::to_string(robot.port) + "/cgi-bin/webhook/send?key=K";
    store->Save(settings, nullptr);
    QSignalSpy done(notifier, &RunNotifier::channelsDone);
    ResetRows(3);
    gMarket->ClearRecord();
    Find<QPushButton>("发布信息_按钮")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!demo_.run->Scheduler().Running(), 60000);
    QCOMPARE(demo_.window->StatusText(2), QStringLiteral("发布结束：成功 3，失败 0，跳过 0"));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(demo_.window->StatusText(2),
             QStringLiteral("通知发送失败：企业微信（无法连接或没有回答）"));
    EveryTitlePublishedOnce();
    // The notice that never went out is in the log after the end it was about; the robot's
    // address (which holds its key) is not.
    const QStringList log = NewestRunLog(3);
    QCOMPARE(log.join('\n'), QStringList({QStringLiteral("开始|开始发布"),
                                          QStringLiteral("结束|发布结束：成功 3，失败 0，跳过 0"),
                                          QStringLiteral("通知失败|企业微信：无法连接或没有回答（共试 3 次）")})
                                 .join('\n'));
    settings.wecomWebhook.clear();
    store->Save(settings, nullptr);
  }

  void aVerificationCoolsDownThenOneTrialOfferGoesOut() {
    ResetRows(5);
    gMarket->ClearRecord();
    gMarket->AskVerificationAfterOffers(2);
    Find<QPushButton>("发布信息_按钮")->click();
    QTRY_COMPARE_WITH_TIMEOUT(demo_.run->Scheduler().Paused(), PauseReason::kVerification, 120000);
    QCOMPARE(demo_.state->titleList.Row(2)->status, std::string(kRowPausedVerification));
    QTRY_VERIFY(
        demo_.window->StatusText(2).startsWith(QString::fromUtf8(kStatusPausedVerificationPrefix)));
    QVERIFY(demo_.window->StatusText(2).contains(QStringLiteral("0:30:00 后试发一条")) ||
            demo_.window->StatusText(2).contains(QStringLiteral("0:29:59 后试发一条")));
    QTest::qWait(500);
    QCOMPARE(ReceivedOffers().size(), size_t(3));
    QVERIFY(demo_.run->Scheduler().Paused() == PauseReason::kVerification);

    clock_.Advance(std::chrono::minutes(30));
    QTRY_VERIFY_WITH_TIMEOUT(!demo_.run->Scheduler().Running(), 120000);
    QCOMPARE(demo_.window->StatusText(2), QStringLiteral("发布结束：成功 5，失败 0，跳过 0"));
    const std::vector<Received> received = ReceivedOffers();
    QCOMPARE(received.size(), size_t(6));
    QCOMPARE(received[2].reason, std::string("verification"));
    QVERIFY(received[3].accepted);  // the trial, the same title
    QCOMPARE(received[3].subject, demo_.state->titleList.Title(2));
    EveryTitlePublishedOnce();
    const QStringList log = NewestRunLog(4);
    QVERIFY2(log.size() == 4, qPrintable(log.join('\n')));
    QCOMPARE(log[0], QStringLiteral("开始|开始发布"));
    QVERIFY2(log[1].startsWith(QStringLiteral("暂停|") +
                               QString::fromUtf8(kStatusPausedVerificationPrefix)),
             qPrintable(log[1]));
    QCOMPARE(log[2], QStringLiteral("冷却结束|") + QString::fromUtf8(kStatusTrialOffer));
    QCOMPARE(log[3], QStringLiteral("结束|发布结束：成功 5，失败 0，跳过 0"));
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<PublishPauseTest>(argc, argv, gMarket);
}

#include "publish_pause_test.moc"

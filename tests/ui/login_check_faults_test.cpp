// The login check against a marketplace that fails: an error page, a stall, a slow answer, an
// answer cut off, random bytes. The check says "not logged in" (the window then reports the
// failed login) within the HTTP time-out, never hangs, and a later check works again.
#include <QtTest>
#include <chrono>

#include "demo_market/DemoMarket.h"
#include "market/ui/LoginWindow.h"
#include "platform/HttpClient.h"
#include "support/DemoLogin.h"

using namespace orvanta;

class LoginCheckFaultsTest : public QObject {
  Q_OBJECT

  orvanta::testing::DemoSession site_;

 private slots:
  void initTestCase() {
    QVERIFY(site_.Start());
    QVERIFY(ui::ConfirmLogin(site_.endpoints, site_.session));
  }

  void aFailingMarketplaceIsNoLogin_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("error page") << int(demo::Fault::Fail500) << 0 << false;
    QTest::newRow("stall") << int(demo::Fault::Stall) << 0 << false;
    QTest::newRow("slow") << int(demo::Fault::Slow) << 1500 << true;
    QTest::newRow("cut off") << int(demo::Fault::CutOff) << 0 << false;
    QTest::newRow("random bytes") << int(demo::Fault::Garbage) << 0 << false;
  }
  void aFailingMarketplaceIsNoLogin() {
    QFETCH(int, kind);
    QFETCH(int, delayMs);
    QFETCH(bool, confirmed);
    const std::string path = "/offer/post/post_navigation.htm";
    site_.market.SetFault(path, {static_cast<demo::Fault::Kind>(kind), delayMs});
    const auto start = std::chrono::steady_clock::now();
    const bool result = ui::ConfirmLogin(site_.endpoints, site_.session);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    site_.market.SetFault(path, {});
    QCOMPARE(result, confirmed);
    // The client's default time-out (15 s) bounds even a server that never answers.
    QVERIFY(elapsed < std::chrono::seconds(16));
    QVERIFY(ui::ConfirmLogin(site_.endpoints, site_.session));  // the session itself is untouched
  }
};

QTEST_GUILESS_MAIN(LoginCheckFaultsTest)
#include "login_check_faults_test.moc"

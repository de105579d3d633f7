// The renderer process of the offer browser killed while a page is open (as a crash or the
// system's out-of-memory killer would): the program says so in the status bar, loads the page
// again, and the browser's document operations work as before.
#include <signal.h>

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <memory>

#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/MarketUi.h"
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::Await;

namespace {
demo::DemoMarket* gMarket = nullptr;
}

class MarketRendererTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<orvanta::testing::TempDir> dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
  MarketUi* market_ = nullptr;

  bool SubjectFieldFound(Browser& browser) {
    DocumentHandle doc = BrowserDocument(browser);
    if (doc.Empty()) return false;
    auto found = Await<ElementHandle>([&](auto done) {
      FindInput(doc, QStringLiteral("text"), QStringLiteral("subject"), 0,
                [done](const ElementHandle& e, int) { done(e); });
    });
    return found && !found->Empty();
  }

 private slots:
  void initTestCase() {
    dir_ = std::make_unique<orvanta::testing::TempDir>();
    state_ = orvanta::testing::DemoState(*gMarket);
    window_ = orvanta::testing::DemoMainWindow(*state_, *dir_, &market_);
    window_->resize(1000, 700);
    window_->show();
  }
  void cleanupTestCase() { window_.reset(); }

  void aKilledRendererIsReportedAndThePageComesBack() {
    Browser& browser = *market_->OfferBrowser();
    {
      QSignalSpy loaded(&browser, &QWebEngineView::loadFinished);
      NavigateBrowser(browser, QString::fromStdString(state_->endpoints.OfferFormAddress()));
      QVERIFY(loaded.wait(20000));
    }
    QVERIFY(SubjectFieldFound(browser));

    const qint64 pid = browser.page()->renderProcessPid();
    QVERIFY(pid > 0);
    QSignalSpy lost(&browser, &Browser::renderProcessLost);
    QSignalSpy reloaded(&browser, &QWebEngineView::loadFinished);
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // An operation sent to the dying page is answered (empty), never left hanging.
    std::optional<QVariant> answer;
    EvalPageScript(BrowserDocument(browser), QStringLiteral("1 + 1"),
                   [&](const QVariant& v) { answer = v; });

    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 10000);
    QCOMPARE(window_->StatusText(2), QStringLiteral("浏览器页面进程意外终止，正在重新载入页面"));
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), Browser::kOperationTimeoutMs + 1000);
    QVERIFY(reloaded.wait(20000));
    QVERIFY(browser.page()->renderProcessPid() != pid);
    QVERIFY(SubjectFieldFound(browser));
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<MarketRendererTest>(argc, argv, gMarket);
}

#include "market_renderer_test.moc"

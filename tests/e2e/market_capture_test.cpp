// Capture of the offer form's POST body in a real Qt WebEngine against the demo marketplace: the
// captured body is byte for byte what the browser sends when the capture is off, and other
// submissions go through.
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "market/MarketState.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/BrowserProfile.h"
#include "support/DemoOffers.h"
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::Await;

namespace {
demo::DemoMarket* gMarket = nullptr;

std::vector<std::string> OfferPosts() {
  std::vector<std::string> out;
  for (const auto& r : orvanta::testing::OfferPosts(*gMarket)) out.push_back(r.body);
  return out;
}
}  // namespace

class MarketCaptureTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<orvanta::testing::TempDir> dir_;
  MarketState market_;
  Endpoints endpoints_;
  std::unique_ptr<BrowserProfile> profile_;
  std::unique_ptr<Browser> browser_;

  void LoadForm() {
    // Let a previous submission's answer finish loading first: stopping it midway can leave its
    // late "load failed" report behind the new load's on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(!browser_->Loading(), 30000);
    QSignalSpy spy(browser_.get(), &QWebEngineView::loadFinished);
    NavigateBrowser(*browser_, QString::fromStdString(endpoints_.OfferFormAddress()));
    QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty() && spy.last().first().toBool() && !browser_->Loading(),
                             30000);
    // The editor frame must have loaded before its body can take the text.
    DocumentHandle doc = BrowserDocument(*browser_);
    QTRY_COMPARE_WITH_TIMEOUT(
        Await<QVariant>([&](auto done) {
          EvalPageScript(
              doc, "document.getElementById('offer-content_ifr').contentDocument.readyState", done);
        })
            .value_or(QVariant())
            .toString(),
        QStringLiteral("complete"), 10000);
  }
  void PrimeAndClick() {
    DocumentHandle doc = BrowserDocument(*browser_);
    QVERIFY(Await<bool>([&](auto done) {
              SetInputValue(doc, "subject", QStringLiteral("这里是标题，不要动"), 0, done);
            }).value_or(false));
    QVERIFY(Await<bool>([&](auto done) {
              SetOfferEditorHtml(*browser_, QStringLiteral("这里是内容，不要动"), done);
            }).value_or(false));
    QVERIFY(Await<bool>([&](auto done) {
              ClickLink(doc, QStringLiteral("同意协议条款，我要发布"), 0, true, done);
            }).value_or(false));
  }

 private slots:
  void initTestCase() {
    endpoints_ = demo::DemoEndpoints(*gMarket);
    dir_ = std::make_unique<orvanta::testing::TempDir>();
    profile_ = std::make_unique<BrowserProfile>(market_, QString::fromStdString(dir_->Path()));
    browser_ = std::make_unique<Browser>(*profile_, QStringLiteral("互联网浏览器2"));
    browser_->resize(900, 700);
    browser_->show();
  }
  void cleanupTestCase() {
    browser_.reset();
    profile_.reset();
  }

  void capturedBodyIsWhatTheBrowserSends() {
    browser_->SetOfferCapture(endpoints_.OfferFormAddress(), &market_.capturedOfferPost);
    LoadForm();
    QSignalSpy captured(browser_.get(), &Browser::offerPostCaptured);
    gMarket->ClearRecord();
    PrimeAndClick();
    QTRY_VERIFY_WITH_TIMEOUT(captured.count() == 1, 10000);
    std::string body = market_.capturedOfferPost.Text();
    for (const char* part : {"subject=", "details=", "pictureUrl=", "_widget_data_post_=true"}) {
      QVERIFY2(body.find(part) != std::string::npos, part);
    }
    // GBK: "这里是标题" percent-encoded.
    QVERIFY2(body.find("subject=%D5%E2%C0%EF%CA%C7%B1%EA%CC%E2") != std::string::npos,
             body.c_str());
    QTest::qWait(500);  // checks that the form never leaves meanwhile
    QVERIFY(OfferPosts().empty());
    QCOMPARE(CurrentAddress(*browser_), QString::fromStdString(endpoints_.OfferFormAddress()));

    // The same form submitted with the capture off: the server gets the same bytes.
    browser_->SetOfferCapture(std::string(), nullptr);
    LoadForm();
    QSignalSpy loads(browser_.get(), &QWebEngineView::loadFinished);
    PrimeAndClick();
    QTRY_COMPARE_WITH_TIMEOUT(OfferPosts().size(), size_t(1), 10000);
    QCOMPARE(QByteArray::fromStdString(OfferPosts().front()), QByteArray::fromStdString(body));
    QTRY_VERIFY_WITH_TIMEOUT(loads.count() > 0, 10000);
  }

  void otherSubmissionsGoThrough() {
    browser_->SetOfferCapture(endpoints_.OfferFormAddress(), &market_.capturedOfferPost);
    market_.capturedOfferPost.Set("before");
    struct Case {
      const char* change;  // page script run before the click
    } cases[] = {
        {"document.querySelector('[name=_widget_data_post_]').remove()"},
        {"document.getElementById('J_PostForm').action += '?from=test'"},
    };
    for (const Case& c : cases) {
      LoadForm();
      gMarket->ClearRecord();
      QVERIFY(Await<bool>([&](auto done) {
                RunPageScript(BrowserDocument(*browser_), QString::fromUtf8(c.change), done);
              }).value_or(false));
      PrimeAndClick();
      QTRY_COMPARE_WITH_TIMEOUT(OfferPosts().size(), size_t(1), 10000);
      QCOMPARE(market_.capturedOfferPost.Text(), std::string("before"));
    }
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<MarketCaptureTest>(argc, argv, gMarket);
}

#include "market_capture_test.moc"

// Buttons that hand an address to the seller's web browser, in the real main window: where no
// browser takes it (the offscreen platform has none), the seller is told so, finds the address
// on the clipboard, and the program goes on. In the demo, the online editor is the demo
// marketplace's own page, never the real web.
#include <httplib.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <memory>

#include "app/AppState.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "shell/OpenAddress.h"
#include "app/Pages.h"
#include "demo_market/DemoMarket.h"
#include "support/FakeClock.h"
#include "support/ui/UiSupport.h"
#include "tools/ui/InclusionPanel.h"

using namespace orvanta;
using namespace orvanta::ui;

namespace {

using orvanta::testing::UrlCatcher;

}  // namespace

class OutsideProgramsTest : public QObject {
  Q_OBJECT

  demo::DemoMarket market_;
  // Declared before window_, so the clock handed to the inclusion panel is still there while the
  // window is destroyed.
  orvanta::testing::FakeClock clock_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*window_, name);
  }
  QString EditorAddress() const {
    return QString::fromStdString(market_.BaseUrl()) + QString::fromUtf8(demo::kEditorPath);
  }
  // A finished inclusion query's row.
  QTableWidget* ResultsWithARow() {
    auto* results = Find<QTableWidget>("收录查询_超级列表框");
    if (results->rowCount() > 0) return results;
    Find<QLineEdit>("编辑框1")->setText(QStringLiteral("胶水"));
    Find<QPushButton>("查询关键词收录_按钮")->click();
    if (!QTest::qWaitFor([&] { return results->rowCount() == 1; }, 20000)) return nullptr;
    return results;
  }

 private slots:
  void initTestCase() {
    QVERIFY(market_.Start());
    state_ = std::make_unique<AppState>();
    state_->endpoints = demo::DemoEndpoints(market_);
    window_ = std::make_unique<MainWindow>(WindowFactsOf(*state_));
    PopulatePages(*window_, *state_);
    window_->findChild<InclusionPanel*>()->SetClock(clock_);
    window_->resize(1000, 700);
    window_->show();
    ui::testing::SuppressMessages(true);
  }
  void cleanupTestCase() { window_.reset(); }

  void theDemoEditorIsTheDemosOwnPage() {
    QVERIFY(EditorAddress().startsWith(QStringLiteral("http://127.0.0.1:")));
    QCOMPARE(QString::fromStdString(state_->endpoints.OnlineEditorUrl), EditorAddress());
    // The catcher lives on the stack, so the handler is removed before the first check that could
    // leave the function. A handler left behind would point to a dead object and would also take
    // the addresses that the next test expects to fail.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    window_->PressHeaderObject(3);
    Find<QPushButton>("打开网页编辑器_按钮")->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(EditorAddress())});
    // The right address is not enough: the page must really be served there. `page` is null when
    // the connection fails, hence the test before `status`.
    httplib::Client client("127.0.0.1", market_.Port());
    auto page = client.Get(demo::kEditorPath);
    QVERIFY(page && page->status == 200);
    QVERIFY(QString::fromStdString(page->body).contains(QStringLiteral("在线网页编辑器")));
  }

  void withoutABrowserTheSellerIsToldAndKeepsTheAddress_data() {
    // The value is the name the message gives to what could not be opened, not the name of a
    // control.
    QTest::addColumn<QString>("button");
    QTest::newRow("网页编辑器") << "网页编辑器";
    QTest::newRow("收录查询 row") << "百度搜索页面";
  }
  void withoutABrowserTheSellerIsToldAndKeepsTheAddress() {
    QFETCH(QString, button);
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      QSKIP("a platform with a browser would open it");
    // Both are emptied first, so the address and the message found later can only come from this
    // click.
    QGuiApplication::clipboard()->clear();
    (void)ui::testing::TakeShownTexts();
    QString address;
    if (button == QStringLiteral("网页编辑器")) {
      window_->PressHeaderObject(3);
      Find<QPushButton>("打开网页编辑器_按钮")->click();
      address = EditorAddress();
    } else {
      window_->PressHeaderObject(7);
      Find<QTabWidget>("选择夹2")->setCurrentIndex(1);
      QTableWidget* results = ResultsWithARow();
      QVERIFY(results);
      // Item views take mouse events on their viewport, and visualItemRect() answers in viewport
      // coordinates. The cell clicked is in the third column.
      QTest::mouseClick(results->viewport(), Qt::LeftButton, {},
                        results->visualItemRect(results->item(0, 2)).center());
      // The keyword typed in ResultsWithARow() comes back in q2 as its GBK bytes: "胶水" is BD BA CB
      // AE.
      address = QStringLiteral(
          "http://www.baidu.com/s?q1=&q2=%BD%BA%CB%AE&q3=&q4=&rn=10&lm=0&ct=0"
          "&ft=&q5=&q6=demo.test&tn=baiduadv");
    }
    const QStringList shown = ui::testing::TakeShownTexts();
    QCOMPARE(shown.size(), 1);
    // Only the two ends of the message are fixed: the sentence naming what failed and the address.
    // Text between them may change freely.
    QVERIFY2(shown[0].startsWith(QStringLiteral("无法打开") + button +
                                 QStringLiteral("：没有找到可用的网页浏览器。")),
             qPrintable(shown[0]));
    QVERIFY2(shown[0].endsWith(address), qPrintable(shown[0]));
    QCOMPARE(QGuiApplication::clipboard()->text(), address);
    QVERIFY(window_->isVisible());
  }
};

int main(int argc, char** argv) {
  // The pages' embedded browsers keep their profile in test folders.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  OutsideProgramsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "outside_programs_test.moc"

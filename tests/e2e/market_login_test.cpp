// The marketplace login in a real Qt WebEngine against the demo marketplace: an empty account or
// password is refused before anything is sent, a wrong password is reported with the page's own
// reason while the window keeps clear of the login frame, the window shows the page's captcha
// picture (a click renews it), the code the user reads there is copied into the page, the login is
// confirmed, and logout clears the session and the browser's cookies.
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QUrlQuery>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/BrowserProfile.h"
#include "market/ui/LoginFrame.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"
#include "platform/HttpClient.h"
#include <QWebEngineProfile>
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::Await;

namespace {
demo::DemoMarket* gMarket = nullptr;
}

class MarketLoginTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<orvanta::testing::TempDir> dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
  MarketUi* market_ = nullptr;

  Browser& browser() { return *market_->OfferBrowser(); }
  template <class W>
  W* Find(LoginWindow* w, const char* name) {
    return w->findChild<W*>(QString::fromUtf8(name));
  }
  // The login frame's document once its automation script answers.
  DocumentHandle LoginFrame() {
    DocumentHandle frame;
    (void)orvanta::testing::WaitUntil(
        [&] {
          frame = orvanta::testing::LoginFrameDocument(browser());
          return !frame.Empty();
        },
        15000);
    return frame;
  }
  QString FrameEval(const DocumentHandle& frame, const char* expr) {
    return Await<QVariant>([&](auto done) { EvalPageScript(frame, expr, done); })
        .value_or(QVariant())
        .toString();
  }
  QVariantList Numbers(const DocumentHandle& document, const char* expr) {
    return Await<QVariant>([&](auto done) { EvalPageScript(document, expr, done); })
        .value_or(QVariant())
        .toList();
  }
  // Where the login frame's captcha picture lies on the screen; empty while none is shown.
  QRect CaptchaOnScreen() {
    const QVariantList frame =
        Numbers(BrowserDocument(browser()),
                "(function(){var r=document.getElementsByTagName('iframe')[0]"
                ".getBoundingClientRect();return [r.left,r.top];})()");
    const QVariantList picture =
        Numbers(LoginFrame(),
                "(function(){var e=document.getElementById('J_StandardCode_m');if(!e)return null;"
                "var r=e.getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()");
    if (frame.size() != 2 || picture.size() != 4) return {};
    const QPoint topLeft =
        browser().mapToGlobal(QPoint(qRound(frame[0].toDouble() + picture[0].toDouble()),
                                     qRound(frame[1].toDouble() + picture[1].toDouble())));
    return QRect(topLeft, QSize(qRound(picture[2].toDouble()), qRound(picture[3].toDouble())));
  }
  // The code the marketplace expects for the captcha the login frame shows (the picture's text).
  QString CurrentCaptchaCode() {
    const QUrl url(FrameEval(LoginFrame(), "document.getElementById('J_StandardCode_m').src"));
    httplib::Client client("127.0.0.1", gMarket->Port());
    auto svg =
        client.Get(("/member/captcha.svg?c=" + QUrlQuery(url).queryItemValue("c")).toStdString(),
                   {{"Host", url.host().toStdString()}});
    if (!svg || svg->status != 200) return {};
    const std::string& body = svg->body;
    const size_t open = body.find('>', body.find("<text"));
    return QString::fromStdString(body.substr(open + 1, body.find("</text>") - open - 1));
  }
  static int ColourCount(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours.size();
  }
  // Login forms the marketplace received.
  int LoginChecks() {
    int n = 0;
    for (const demo::RecordedRequest& r : gMarket->Requests())
      if (r.path == "/member/login_check.htm") ++n;
    return n;
  }

 private slots:
  void initTestCase() {
    dir_ = std::make_unique<orvanta::testing::TempDir>();
    state_ = orvanta::testing::DemoState(*gMarket);
    window_ = orvanta::testing::DemoMainWindow(*state_, *dir_, &market_);
    (void)BuildParameterPage(*market_, *window_->PageWidget(Page::k参数设置));
    window_->resize(1000, 700);
    window_->show();
  }
  void cleanupTestCase() {
    window_.reset();  // the market ui (its child) goes with it, browsers before the profile
  }

  void parameterPageHoldsTheCanvasControls() {
    QWidget* canvas =
        window_->PageWidget(Page::k参数设置)->findChild<QWidget*>(QStringLiteral("画板1"));
    QVERIFY(canvas);
    QCOMPARE(market_->OfferBrowser()->parentWidget(), canvas);
    for (const char* name :
         {"新闻标签_组合框1", "添加人_编辑框1", "新闻来源_编辑框1", "新闻频道_组合框1",
          "新闻类型_组合框1", "列表框1", "列表框2", "列表框3", "列表框4", "编辑框2", "高级表格1",
          "企业大分类_组合框", "新闻标签_组合框", "添加人_编辑框", "新闻来源_编辑框",
          "新闻频道_组合框", "新闻类型_组合框"}) {
      QVERIFY2(canvas->findChild<QWidget*>(QString::fromUtf8(name)), name);
    }
    QCOMPARE(market_->Profile().Profile()->httpUserAgent(), QString::fromLatin1(DefaultUserAgent));
  }

  void wrongPasswordThenCaptchaThenLogout() {
    window_->PressHeaderObject(8);
    QCOMPARE(window_->Tabs()->currentIndex(), 5);
    LoginWindow* login = market_->CurrentLoginWindow();
    QVERIFY(login);
    QCOMPARE(login->windowTitle(), QStringLiteral("用户登录："));
    QTRY_VERIFY(Find<QLineEdit>(login, "账户_编辑框")->isEnabled());
    QVERIFY(!LoginFrame().Empty());

    // An empty account or password never reaches the marketplace.
    const int checksBefore = LoginChecks();
    const struct {
      const char* account;
      const char* password;
      const char* said;
    } empty[] = {{"", "secret", "请输入平台账户！"},
                 {"  ", "secret", "请输入平台账户！"},
                 {"demo", "", "请输入平台密码！"}};
    for (const auto& c : empty) {
      Find<QLineEdit>(login, "账户_编辑框")->setText(QString::fromUtf8(c.account));
      Find<QLineEdit>(login, "密码_编辑框")->setText(QString::fromUtf8(c.password));
      Find<QPushButton>(login, "登录_按钮")->click();
      QCOMPARE(login->StatusText(), QString::fromUtf8(c.said));
      QVERIFY(Find<QPushButton>(login, "登录_按钮")->isEnabled());
      QVERIFY(!state_->market.login.LoginInProgress());
    }
    QTest::qWait(500);  // checks that no login form is sent meanwhile
    QCOMPARE(LoginChecks(), checksBefore);
    QCOMPARE(FrameEval(LoginFrame(), "document.getElementById('TPL_username_1').value"), QString());

    // Wrong password: the marketplace refuses, says why, and asks for the picture code. The
    // window says what the page says, and does not cover the picture the seller must read.
    Find<QLineEdit>(login, "账户_编辑框")->setText("demo");
    Find<QLineEdit>(login, "密码_编辑框")->setText("wrong");
    Find<QPushButton>(login, "登录_按钮")->click();
    QTRY_COMPARE_WITH_TIMEOUT(login->StatusText(),
                              QStringLiteral("登录失败：账户名或密码错误，请重新输入"), 30000);
    QCOMPARE(LoginChecks(), checksBefore + 1);
    QVERIFY(!IsLoggedIn(state_->market.login, state_->sessionCookie));
    QCOMPARE(Find<QPushButton>(login, "登录_按钮")->text(), QStringLiteral("登录"));
    QRect captchaArea;
    QTRY_VERIFY_WITH_TIMEOUT(!(captchaArea = CaptchaOnScreen()).isEmpty(), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(!login->frameGeometry().intersects(captchaArea),
                              qPrintable(QStringLiteral("window %1,%2 %3x%4 over captcha %5,%6")
                                             .arg(login->frameGeometry().x())
                                             .arg(login->frameGeometry().y())
                                             .arg(login->frameGeometry().width())
                                             .arg(login->frameGeometry().height())
                                             .arg(captchaArea.x())
                                             .arg(captchaArea.y())),
                              10000);

    // The window shows the page's picture beside its captcha box: the seller reads it there,
    // with the page out of sight; a click on it brings a new code, which the marketplace then
    // expects.
    auto* picture = Find<QLabel>(login, "验证码_图片框");
    QTRY_VERIFY_WITH_TIMEOUT(!picture->pixmap().isNull(), 10000);
    const QImage first = picture->pixmap().toImage();
    QVERIFY2(ColourCount(first) > 2, "the picture is blank");
    window_->Tabs()->setCurrentIndex(0);
    QTRY_VERIFY(!browser().isVisible());
    const QString firstCode = CurrentCaptchaCode();
    QTest::mouseClick(picture, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(picture->pixmap().toImage() != first, 10000);
    QVERIFY(ColourCount(picture->pixmap().toImage()) > 2);
    const std::string code = CurrentCaptchaCode().toStdString();
    QCOMPARE(code.size(), size_t(4));
    QVERIFY(QString::fromStdString(code) != firstCode);

    auto* captcha = Find<QLineEdit>(login, "验证码_编辑框");
    captcha->setFocus();
    QTRY_VERIFY(captcha->text().isEmpty());
    captcha->setText(QString::fromStdString(code));
    Find<QLineEdit>(login, "密码_编辑框")->setText(demo::kDemoPassword);
    QPointer<LoginWindow> guard(login);
    Find<QPushButton>(login, "登录_按钮")->click();
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);  // closes itself on success
    window_->Tabs()->setCurrentIndex(5);
    QVERIFY(IsLoggedIn(state_->market.login, state_->sessionCookie));
    QCOMPARE(window_->StatusText(0), QStringLiteral("当前登录用户：demo"));
    QVERIFY(state_->sessionCookie.Text().find("_nk_=demo") != std::string::npos);
    QTRY_COMPARE_WITH_TIMEOUT(CurrentAddress(browser()),
                              QString::fromStdString(state_->endpoints.OfferFormAddress()), 15000);
    QVERIFY(!market_->Profile().ReadBrowserCookies(state_->endpoints.MarketplaceHomeHost).empty());

    // Opened again while logged in: nothing to do but log out.
    login = market_->OpenLoginWindow(true);
    QCOMPARE(Find<QPushButton>(login, "登录_按钮")->text(), QStringLiteral("已经登录"));
    QVERIFY(!Find<QPushButton>(login, "登录_按钮")->isEnabled());
    guard = login;
    Find<QPushButton>(login, "注销_按钮")->click();
    QTRY_VERIFY(guard.isNull());
    QVERIFY(state_->sessionCookie.Empty());
    QVERIFY(!IsLoggedIn(state_->market.login, state_->sessionCookie));
    QCOMPARE(market_->Profile().ReadBrowserCookies(state_->endpoints.MarketplaceHomeHost),
             std::string());
    // The password never travelled anywhere but into the page.
    QCOMPARE(state_->market.login.AccountCredentials(), std::string("demo,") + demo::kDemoPassword);
  }

  // The window goes beside what it must not cover, wholly on the screen; nowhere, when the
  // screen has no such place.
  void placementKeepsClearOfTheArea_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("placed");  // (-1, -1): nowhere
    const QRect screen(0, 0, 1280, 800);
    QTest::newRow("room on the right")
        << QRect(300, 100, 420, 260) << QSize(330, 200) << screen << QPoint(728, 100);
    QTest::newRow("right edge: below")
        << QRect(700, 100, 420, 260) << QSize(330, 200) << screen << QPoint(700, 368);
    QTest::newRow("below, pulled in from the right edge")
        << QRect(1000, 100, 280, 260) << QSize(330, 200) << screen << QPoint(950, 368);
    QTest::newRow("right and below full: left")
        << QRect(700, 500, 420, 260) << QSize(330, 200) << screen << QPoint(362, 500);
    QTest::newRow("only above") << QRect(100, 500, 1100, 300) << QSize(330, 200) << screen
                                << QPoint(100, 292);
    QTest::newRow("lined up within the screen")
        << QRect(300, 700, 420, 60) << QSize(330, 200) << screen << QPoint(728, 600);
    QTest::newRow("a second screen's coordinates")
        << QRect(1400, 100, 420, 260) << QSize(330, 200) << QRect(1280, 0, 1280, 800)
        << QPoint(1828, 100);
    QTest::newRow("no room anywhere")
        << QRect(10, 10, 1260, 780) << QSize(330, 200) << screen << QPoint(-1, -1);
    QTest::newRow("nothing to keep clear of")
        << QRect() << QSize(330, 200) << screen << QPoint(-1, -1);
  }
  void placementKeepsClearOfTheArea() {
    QFETCH(QRect, area);
    QFETCH(QSize, size);
    QFETCH(QRect, screen);
    QFETCH(QPoint, placed);
    const std::optional<QPoint> got = PlaceClearOf(area, size, screen);
    QCOMPARE(got.value_or(QPoint(-1, -1)), placed);
    if (got) {
      QVERIFY(screen.contains(QRect(*got, size)));
      QVERIFY(!QRect(*got, size).intersects(area));
    }
  }

  void closingDuringDetectionAbandonsIt() {
    LoginWindow* login = market_->OpenLoginWindow(false);
    QVERIFY(!LoginFrame().Empty());
    QTRY_VERIFY(Find<QLineEdit>(login, "账户_编辑框")->isEnabled());
    Find<QLineEdit>(login, "账户_编辑框")->setText("demo");
    Find<QLineEdit>(login, "密码_编辑框")->setText("wrong again");
    Find<QPushButton>(login, "登录_按钮")->click();
    QTRY_VERIFY_WITH_TIMEOUT(state_->market.login.LoginInProgress(), 10000);
    QVERIFY(!login->close());  // refused while the detection runs
    QCOMPARE(login->StatusText(), QStringLiteral("稍等，正在处理登录..."));
    QPointer<LoginWindow> guard(login);
    Find<QPushButton>(login, "取消_按钮")->click();
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!state_->market.login.LoginInProgress());
    QTest::qWait(2500);  // checks that the abandoned detection reports nothing meanwhile
    QVERIFY(!IsLoggedIn(state_->market.login, state_->sessionCookie));
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<MarketLoginTest>(argc, argv, gMarket);
}

#include "market_login_test.moc"

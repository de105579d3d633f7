// The program's main job through its real windows against the demo marketplace: log in with the
// demo account, let the offer form load in `互联网浏览器2`, press "开始发布" over five titles and
// find five offers recorded with exactly the composed subject, details and pictures; then a
// marketplace that fails, stalls or refuses an offer makes rows fail with their reason (the
// marketplace's own words where it gives them) while the run goes on and its end counts them, and
// a form that never submits itself stops the run before it touches a row.
// Faults in the middle of a run: the offer browser's renderer killed, and a save of a list of a
// million titles (it stops the run and stores the status every publication ended with).
// The run's seconds pass as milliseconds (the timer's period divisor); the boxes keep their rules.
#include <json-c/json.h>
#include <signal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QTest>
#include <QWebEnginePage>
#include <memory>

#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "app/Pages.h"
#include "config/LoadProgress.h"
#include "config/TitleListValue.h"
#include "config/ui/ConfigUi.h"
#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"
#include "publish/ui/PublishRun.h"
#include "support/DemoOffers.h"
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::Await;

namespace {
demo::DemoMarket* gMarket = nullptr;

struct RecordedOffer {
  bool accepted = false;
  std::string subject, details, price;
  std::vector<std::string> pictures;
};

std::vector<RecordedOffer> RecordedOffers() {
  std::vector<RecordedOffer> offers;
  json_object* root = json_tokener_parse(gMarket->RecordJson().c_str());
  json_object* list = nullptr;
  if (root && json_object_object_get_ex(root, "offers", &list)) {
    for (size_t i = 0; i < json_object_array_length(list); ++i) {
      json_object* o = json_object_array_get_idx(list, i);
      json_object *v = nullptr, *pics = nullptr;
      RecordedOffer r;
      if (json_object_object_get_ex(o, "accepted", &v)) r.accepted = json_object_get_boolean(v);
      if (json_object_object_get_ex(o, "subject", &v)) r.subject = json_object_get_string(v);
      if (json_object_object_get_ex(o, "details", &v)) r.details = json_object_get_string(v);
      json_object* fields = nullptr;
      if (json_object_object_get_ex(o, "fields", &fields) &&
          json_object_object_get_ex(fields, "price", &v)) {
        r.price = json_object_get_string(v);
      }
      if (json_object_object_get_ex(o, "pictureUrl", &pics)) {
        for (size_t k = 0; k < json_object_array_length(pics); ++k) {
          r.pictures.push_back(json_object_get_string(json_object_array_get_idx(pics, k)));
        }
      }
      offers.push_back(std::move(r));
    }
  }
  json_object_put(root);
  return offers;
}

const std::vector<std::string> kPictures = {"http://img.china.alibaba.com/img/ibank/1.jpg",
                                            "http://img.china.alibaba.com/img/ibank/a&b+c%25.jpg"};
}  // namespace

class PublishRunTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<orvanta::testing::TempDir> dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
  MarketUi* market_ = nullptr;
  PublishRun* run_ = nullptr;
  WindowParts parts_;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*window_, name);
  }
  void ResetRows(int n) {
    state_->titleList.Clear();
    for (int i = 1; i <= n; ++i) {
      state_->titleList.AppendTitle("演示产品 " + std::to_string(i) + " 号 & 包邮");
    }
  }
  void RunToTheEnd(int timeoutMs, const char* endText) {
    Find<QPushButton>("发布信息_按钮")->click();
    QVERIFY(run_->Scheduler().Running());
    QVERIFY(!Find<QPushButton>("发布信息_按钮")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!run_->Scheduler().Running(), timeoutMs);
    // Workers outlive the run and still write their rows.
    auto settled = [this] {
      for (size_t i = 0; i < state_->titleList.RowCount(); ++i) {
        if (state_->titleList.Row(i)->status == "正在发布") return false;
      }
      return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 30000);
    QCOMPARE(window_->StatusText(2), QString::fromUtf8(endText));
    QVERIFY(Find<QPushButton>("发布信息_按钮")->isEnabled());
  }

 private slots:
  void initTestCase() {
    dir_ = std::make_unique<orvanta::testing::TempDir>();
    state_ = orvanta::testing::DemoState(*gMarket);
    QVERIFY(orvanta::testing::UseDemoDatabase(*state_, *dir_));
    const PublishType type = orvanta::testing::DemoPublishType(*state_);
    PublishType other = type;
    other.发布类型标题 = "求购信息";
    other.是否禁用 = "true";
    // Another type on the same form that posts elsewhere.
    PublishType product = type;
    product.发布类型标题 = "产品信息";
    product.发布类型POST地址 = type.发布类型POST地址 + "?kind=product";
    state_->publishTypes.ReplaceAll({type, other, product});
    window_ = orvanta::testing::DemoMainWindow(*state_, *dir_, &market_);
    parts_ = PopulatePages(*window_, *state_, market_);
    // The content page starts from an empty library (a configuration load fills it).
    (void)state_->content.library.AddContent("html", "说明",
                                             "<p>【插入标题】详细说明：\"现货\" & 批发</p>", 1);
    run_ = parts_.run;
    QVERIFY(run_);
    run_->SetPeriodDivisor(100);
    ImageLibrarySettings pictures;
    pictures.maxpic = "2";
    state_->imageLibrary.SetSettings(pictures);
    state_->imageLibrary.SetChoiceMode(ImageChoiceMode::kSequential);
    (void)state_->imageLibrary.AddImages(state_->imageLibrary.AddGroup("演示图片"), kPictures);
    window_->resize(1100, 750);
    window_->show();
  }
  void cleanupTestCase() { window_.reset(); }

  void radioButtonsShowTheTypes() {
    QCOMPARE(Find<QRadioButton>("fabuleixing1")->text(), QStringLiteral("供应信息"));
    QVERIFY(Find<QRadioButton>("fabuleixing1")->isEnabled());
    QVERIFY(!Find<QRadioButton>("fabuleixing1")->isChecked());
    QVERIFY(!Find<QRadioButton>("fabuleixing2")->isEnabled());
    QCOMPARE(Find<QRadioButton>("fabuleixing3")->text(), QStringLiteral("产品信息"));
    QCOMPARE(Find<QRadioButton>("fabuleixing4")->text(), QStringLiteral("-"));
  }

  void startWhileLoggedOutTakesNothing() {
    ResetRows(2);
    Find<QPushButton>("发布信息_按钮")->click();
    QCOMPARE(window_->StatusText(2), QStringLiteral("发布信息，需要登录！"));
    QVERIFY(!run_->Scheduler().Running());
    QTRY_VERIFY(market_->CurrentLoginWindow() && market_->CurrentLoginWindow()->isVisible());
    QCOMPARE(state_->titleList.Row(0)->publishType, std::string());
    market_->CurrentLoginWindow()->close();
  }

  void fiveTitlesBecomeFiveOffers() {
    ResetRows(5);
    // Choosing the type shows the parameter page, offers the login and loads the type's page.
    QTest::mouseClick(Find<QRadioButton>("fabuleixing1"), Qt::LeftButton);
    QCOMPARE(state_->publishTypes.Current(), 1);
    QCOMPARE(window_->Tabs()->currentIndex(), 5);
    LoginWindow* login = market_->CurrentLoginWindow();
    QVERIFY(login && login->isVisible());

    // Log in with the demo account; the browser then shows the offer form.
    window_->PressHeaderObject(8);
    const QString failure =
        orvanta::testing::LogInThroughWindow(*login, *market_->OfferBrowser());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_COMPARE_WITH_TIMEOUT(CurrentAddress(*market_->OfferBrowser()),
                              QString::fromStdString(state_->endpoints.OfferFormAddress()), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!market_->OfferBrowser()->Loading(), 30000);

    // The interval rules stay: the boxes raise themselves to 20 and 30 seconds.
    auto* from = Find<QLineEdit>("发布间隔起始_编辑框");
    auto* to = Find<QLineEdit>("发布间隔结束_编辑框");
    window_->PressHeaderObject(1);
    window_->activateWindow();
    from->setFocus();
    QTRY_VERIFY(from->hasFocus());
    from->setText("5");
    to->setFocus();
    QTRY_COMPARE(from->text(), QStringLiteral("20"));
    to->setText("25");
    QCOMPARE(to->text(), QStringLiteral("30"));

    gMarket->ClearRecord();
    RunToTheEnd(120000, "发布结束：成功 5，失败 0，跳过 0");

    std::vector<RecordedOffer> offers = RecordedOffers();
    QCOMPARE(offers.size(), size_t(5));
    for (size_t i = 0; i < 5; ++i) {
      const std::string title = state_->titleList.Title(i);
      QCOMPARE(state_->titleList.Row(i)->status, std::string("发布成功"));
      QCOMPARE(state_->titleList.Row(i)->publishType, std::string("供应信息"));
      QVERIFY(offers[i].accepted);
      QCOMPARE(offers[i].subject, title);
      QCOMPARE(offers[i].details, "<p>" + title + " 详细说明：\"现货\" & 批发</p>");
      QCOMPARE(offers[i].pictures, kPictures);
    }
    // The browser never submitted an offer itself: the capture kept it back.
    QVERIFY(!state_->market.capturedOfferPost.Empty());
  }

  // The seller changes the form after the last capture: the next start posts what it shows now,
  // and the texts the seller typed are back in the form once the capture is taken.
  void whatTheSellerChangesInTheFormIsPostedAndHisTextsStay() {
    ResetRows(1);
    Browser& browser = *market_->OfferBrowser();
    const DocumentHandle form = BrowserDocument(browser);
    auto typed = Await<bool>([&](auto done) {
      RunPageScript(form,
                    QStringLiteral("document.getElementById('price').value = '99.00';"
                                   "document.getElementById('subject').value = '卖家自己的标题';"),
                    done);
    });
    QVERIFY(typed && *typed);
    auto edited = Await<bool>([&](auto done) {
      SetOfferEditorHtml(browser, QStringLiteral("<p>卖家自己的说明</p>"), done);
    });
    QVERIFY(edited && *edited);
    gMarket->ClearRecord();
    RunToTheEnd(120000, "发布结束：成功 1，失败 0，跳过 0");
    const auto offers = RecordedOffers();
    QCOMPARE(offers.size(), size_t(1));
    QCOMPARE(offers[0].price, std::string("99.00"));
    QCOMPARE(offers[0].subject, state_->titleList.Title(0));

    auto read = [&](const char* expression) {
      return Await<QVariant>([&](auto done) {
               EvalPageScript(form, QString::fromUtf8(expression), done);
             })
          .value_or(QVariant())
          .toString();
    };
    QTRY_COMPARE(read("document.getElementById('subject').value"),
                 QStringLiteral("卖家自己的标题"));
    QTRY_COMPARE(
        read("document.getElementById('offer-content_ifr').contentDocument.body.innerHTML"),
        QStringLiteral("<p>卖家自己的说明</p>"));
  }

  // The capture taken under one type is dropped with the type: a run under the next one posts
  // that type's form to that type's address.
  void aRunUnderAnotherTypeNeverPostsTheFormOfTheTypeBefore() {
    ResetRows(1);
    gMarket->ClearRecord();
    state_->market.capturedOfferPost.Set(
        "_widget_data_post_=true&subject=x&details=y&pictureUrl=z&supplyOnly=1");
    Browser& browser = *market_->OfferBrowser();
    QSignalSpy loaded(&browser, &QWebEngineView::loadFinished);
    QTest::mouseClick(Find<QRadioButton>("fabuleixing3"), Qt::LeftButton);
    QCOMPARE(state_->publishTypes.Current(), 3);
    QVERIFY(state_->market.capturedOfferPost.Empty());
    QVERIFY(loaded.wait(30000));
    QTRY_VERIFY_WITH_TIMEOUT(!browser.Loading(), 30000);
    window_->PressHeaderObject(1);

    RunToTheEnd(120000, "发布结束：成功 1，失败 0，跳过 0");
    QCOMPARE(state_->titleList.Row(0)->publishType, std::string("产品信息"));
    const std::vector<demo::RecordedRequest> posts = orvanta::testing::OfferPosts(*gMarket);
    QCOMPARE(posts.size(), size_t(1));
    QCOMPARE(posts[0].query, std::string("kind=product"));
    QVERIFY2(posts[0].body.find("supplyOnly") == std::string::npos, posts[0].body.c_str());
    QVERIFY(posts[0].body.find("price=10.00") != std::string::npos);

    // Back to the type the next tests publish under.
    loaded.clear();
    QTest::mouseClick(Find<QRadioButton>("fabuleixing1"), Qt::LeftButton);
    QVERIFY(loaded.wait(30000));
    QTRY_VERIFY_WITH_TIMEOUT(!browser.Loading(), 30000);
    window_->PressHeaderObject(1);
  }

  // 每条信息最少图片数: a group with fewer pictures fails the row and posts nothing; one that holds
  // them gives each offer at least that many, above 每条信息最多图片数.
  void theLeastNumberOfPicturesIsCarriedOrTheRowFails() {
    ResetRows(1);
    gMarket->ClearRecord();
    const ImageLibrarySettings before = state_->imageLibrary.Settings();
    ImageLibrarySettings least = before;
    least.minpic = "3";
    least.maxpic = "2";
    state_->imageLibrary.SetSettings(least);
    RunToTheEnd(120000, "发布结束：成功 0，失败 1，跳过 0");
    QCOMPARE(QString::fromStdString(state_->titleList.Row(0)->status),
             QStringLiteral("发布失败[原因]:图片不足：分组只有 2 张"));
    QVERIFY(RecordedOffers().empty());

    const int third = state_->imageLibrary.AddImage(state_->imageLibrary.CurrentGroup(),
                                                    "http://img.china.alibaba.com/img/ibank/3.jpg");
    QVERIFY(third > 0);
    ResetRows(1);
    RunToTheEnd(120000, "发布结束：成功 1，失败 0，跳过 0");
    const auto offers = RecordedOffers();
    QCOMPARE(offers.size(), size_t(1));
    QCOMPARE(offers[0].pictures.size(), size_t(3));
    QVERIFY(state_->imageLibrary.DeleteImage(third));
    state_->imageLibrary.SetSettings(before);
  }

  // The hours set on the page hold the run back: it takes no row, says when it goes on, and a
  // stop still ends it at once.
  void outsideThePublishHoursTheRunWaits() {
    ResetRows(2);
    gMarket->ClearRecord();
    const QTime now = QTime::currentTime();
    Find<QCheckBox>("发布时段_选择框")->click();
    Find<QTimeEdit>("发布时段起始_时间框")->setTime(now.addSecs(2 * 3600));
    Find<QTimeEdit>("发布时段结束_时间框")->setTime(now.addSecs(3 * 3600));
    Find<QPushButton>("发布信息_按钮")->click();
    QVERIFY(run_->Scheduler().Running());
    const QString wait = QStringLiteral("不在发布时段，将于 %1 继续")
                             .arg(now.addSecs(2 * 3600).toString(QStringLiteral("HH:mm")));
    QTRY_COMPARE(window_->StatusText(2), wait);
    QTest::qWait(300);  // checks that no row is taken meanwhile
    QCOMPARE(state_->titleList.Row(0)->status, std::string());
    QVERIFY(RecordedOffers().empty());
    Find<QPushButton>("停止发布信息_按钮")->click();
    QVERIFY(!run_->Scheduler().Running());
    Find<QCheckBox>("发布时段_选择框")->click();
  }

  void aFormThatNeverSubmitsStopsTheRunWithNoRowTouched() {
    ResetRows(3);
    state_->titleList.SetStatus(1, "发布失败[原因]:未知！");
    state_->titleList.SetSelected(0, true);
    state_->titleList.SetSelected(2, true);
    gMarket->ClearRecord();
    const std::string kept = state_->market.capturedOfferPost.Text();
    state_->market.capturedOfferPost.Set("");
    // The form without its publish link: the run's click finds nothing, the form never submits.
    Browser& browser = *market_->OfferBrowser();
    auto removed = Await<bool>([&](auto done) {
      RunPageScript(BrowserDocument(browser),
                    QStringLiteral("var a = document.getElementById('J_PublishLink');"
                                   "a.parentNode.removeChild(a);"),
                    done);
    });
    QVERIFY(removed && *removed);

    Find<QPushButton>("发布信息_按钮")->click();
    QVERIFY(run_->Scheduler().Running());
    QTRY_VERIFY_WITH_TIMEOUT(!run_->Scheduler().Running(), 30000);
    QCOMPARE(window_->StatusText(2), QString::fromUtf8(kStatusNoOfferForm));
    QVERIFY(Find<QPushButton>("发布信息_按钮")->isEnabled());
    for (size_t i = 0; i < 3; ++i) {
      QCOMPARE(state_->titleList.Row(i)->publishType, std::string());
      QCOMPARE(state_->titleList.Row(i)->status, i == 1 ? "发布失败[原因]:未知！" : std::string());
    }
    QCOMPARE(state_->titleList.SelectedRows(), (std::vector<size_t>{0, 2}));
    QVERIFY(RecordedOffers().empty());
    QVERIFY(state_->market.capturedOfferPost.Empty());

    // The form as the next tests expect it: whole again, its capture in place.
    QSignalSpy loaded(&browser, &QWebEngineView::loadFinished);
    browser.reload();
    QVERIFY(loaded.wait(30000));
    state_->market.capturedOfferPost.Set(kept);
    state_->titleList.ClearSelection();
  }

  void failingAndStallingMarketplaceFailsRowsAndTheRunGoesOn() {
    ResetRows(3);
    gMarket->ClearRecord();
    run_->SetSubmitTimeoutSeconds(2);
    const std::string path = "/offer/post/fill_product_info.htm";
    int calls = 0;
    run_->SetImageChooser([&calls] {
      // Row 0 meets a failing server, row 1 a stalled one, row 2 a healthy one.
      ++calls;
      gMarket->SetFault("/offer/post/fill_product_info.htm",
                        calls == 1   ? demo::Fault{demo::Fault::Fail500}
                        : calls == 2 ? demo::Fault{demo::Fault::Stall}
                                     : demo::Fault{});
      return kPictures;
    });
    RunToTheEnd(120000, "发布结束：成功 1，失败 2，跳过 0");
    gMarket->SetFault(path, demo::Fault{});
    QCOMPARE(QString::fromStdString(state_->titleList.Row(0)->status),
             QStringLiteral("发布失败[原因]:未知！(HTTP 500)"));
    QVERIFY2(state_->titleList.Row(1)->status.rfind("发布失败[原因]:未知！(", 0) == 0,
             state_->titleList.Row(1)->status.c_str());
    QCOMPARE(state_->titleList.Row(2)->status, std::string("发布成功"));
    const auto offers = RecordedOffers();
    QCOMPARE(offers.size(), size_t(1));
    QCOMPARE(offers[0].subject, state_->titleList.Title(2));
  }

  // A gateway's 502 after the marketplace took the offer: the row's retry reads the offer list,
  // finds it there and posts nothing again.
  void aGatewayErrorIsCheckedOnTheOfferListNotPostedAgain() {
    state_->titleList.Clear();
    state_->titleList.AppendTitle("网关错误之后 1 号");
    gMarket->ClearRecord();
    run_->SetImageChooser([] { return kPictures; });
    const std::string path = "/offer/post/fill_product_info.htm";
    gMarket->SetFault(path, demo::Fault{demo::Fault::Gateway502});
    auto* retries = Find<QComboBox>("单个标题失败重发次数_组合框");
    retries->setCurrentIndex(1);
    RunToTheEnd(120000, "发布结束：成功 1，失败 0，跳过 0");
    retries->setCurrentIndex(0);
    gMarket->SetFault(path, demo::Fault{});
    QCOMPARE(state_->titleList.Row(0)->status, std::string("发布成功"));
    size_t posts = 0;
    for (const demo::RecordedRequest& r : gMarket->Requests()) {
      if (r.method == "POST" && r.path == path) ++posts;
    }
    QCOMPARE(posts, size_t(1));
    const auto offers = RecordedOffers();
    QCOMPARE(offers.size(), size_t(1));
    QVERIFY(offers[0].accepted);
  }

  void aRefusedOfferShowsTheMarketplacesReason() {
    // A title of blanks passes the program's own check; the marketplace refuses it in its words.
    // A title GBK cannot carry never reaches the marketplace (it would show "&#128512;").
    state_->titleList.Clear();
    for (const char* title : {"拒绝原因 1 号", "  ", "拒绝原因 3 号", "表情😀标题"}) {
      state_->titleList.AppendTitle(title);
    }
    state_->titleList.SetStatus(2, "发布成功");
    gMarket->ClearRecord();
    run_->SetImageChooser([] { return kPictures; });
    RunToTheEnd(120000, "发布结束：成功 1，失败 1，跳过 2");
    QCOMPARE(state_->titleList.Row(0)->status, std::string("发布成功"));
    QCOMPARE(QString::fromStdString(state_->titleList.Row(1)->status),
             QStringLiteral("发布失败[原因]:标题信息内容不能为空"));
    QCOMPARE(QString::fromStdString(state_->titleList.Row(3)->status),
             QStringLiteral("已跳过：标题含GBK无法表示的字符“😀”"));
    const auto offers = RecordedOffers();
    QCOMPARE(offers.size(), size_t(2));
    QVERIFY(offers[0].accepted);
    QVERIFY(!offers[1].accepted);
  }

  void aRendererKilledMidRunIsReloadedAndEveryRowPublishedOnce() {
    // Titles of their own: an earlier uncertain row with the same title would be looked up on
    // the offer list rather than posted.
    state_->titleList.Clear();
    for (int i = 1; i <= 4; ++i) state_->titleList.AppendTitle("渲染进程 " + std::to_string(i));
    gMarket->ClearRecord();
    Browser& browser = *market_->OfferBrowser();
    const qint64 pid = browser.page()->renderProcessPid();
    QVERIFY(pid > 0);
    QSignalSpy lost(&browser, &Browser::renderProcessLost);
    QSignalSpy reloaded(&browser, &QWebEngineView::loadFinished);
    QString shown;
    auto watch = connect(&browser, &Browser::renderProcessLost, this,
                         [&] { shown = window_->StatusText(2); });
    // The second publication kills the page's process, as a crash or the out-of-memory killer
    // would, while the run goes on.
    auto calls = std::make_shared<std::atomic<int>>(0);
    run_->SetImageChooser([calls, pid] {
      if (++*calls == 2) ::kill(static_cast<pid_t>(pid), SIGKILL);
      return kPictures;
    });
    RunToTheEnd(120000, "发布结束：成功 4，失败 0，跳过 0");
    QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 10000);
    disconnect(watch);
    QCOMPARE(shown, QStringLiteral("浏览器页面进程意外终止，正在重新载入页面"));
    QTRY_VERIFY_WITH_TIMEOUT(reloaded.count() >= 1, 20000);
    QVERIFY(browser.page()->renderProcessPid() != pid);
    QCOMPARE(CurrentAddress(browser), QString::fromStdString(state_->endpoints.OfferFormAddress()));
    const auto offers = RecordedOffers();
    QCOMPARE(offers.size(), size_t(4));
    for (size_t i = 0; i < 4; ++i) {
      QCOMPARE(state_->titleList.Row(i)->status, std::string("发布成功"));
      QCOMPARE(offers[i].subject, state_->titleList.Title(i));
    }
  }

  void savingAMillionTitlesMidRunStopsItAndStoresEveryStatus() {
    state_->titleList.Clear();
    {
      std::vector<std::string> texts;
      texts.reserve(1000000);
      for (int i = 1; i <= 1000000; ++i) texts.push_back("百万标题 " + std::to_string(i));
      std::vector<std::string_view> views(texts.begin(), texts.end());
      (void)state_->titleList.AppendTitles(views);
    }
    gMarket->ClearRecord();
    run_->SetImageChooser([] { return kPictures; });
    // A slow marketplace keeps a publication in flight while the save starts.
    const std::string path = "/offer/post/fill_product_info.htm";
    gMarket->SetFault(path, demo::Fault{demo::Fault::Slow, 1500});
    Find<QPushButton>("发布信息_按钮")->click();
    QTRY_COMPARE_WITH_TIMEOUT(state_->titleList.Row(0)->status, std::string("正在发布"), 30000);

    QSignalSpy saved(parts_.config, &ConfigUi::saveFinished);
    Find<QPushButton>("保存配置_按钮")->click();
    QVERIFY(!run_->Scheduler().Running());
    QVERIFY(saved.wait(60000));
    QVERIFY(saved.at(0).at(0).toBool());
    gMarket->SetFault(path, demo::Fault{});
    QCOMPARE(state_->titleList.Row(0)->status, std::string("发布成功"));

    // The stored list: every row, and each status as the run left it.
    TitleList stored;
    LoadProgress progress;
    (void)LoadTitleListValue(state_->configStore->EffectiveValue("默认配置", "标题列表框").Value(),
                             stored, progress, TitleListLoad{});
    QCOMPARE(stored.RowCount(), size_t(1000000));
    auto statuses = [](const TitleList& list) {
      std::vector<std::pair<size_t, std::string>> out;
      list.ForEachRow(
          0, list.RowCount(),
          [&](size_t i, long, std::string_view, std::string_view type, std::string_view status) {
            if (!status.empty() || !type.empty())
              out.emplace_back(i, std::string(type) + "|" + std::string(status));
          });
      return out;
    };
    const auto kept = statuses(stored);
    QCOMPARE(kept, statuses(state_->titleList));
    QVERIFY(!kept.empty());
    QCOMPARE(kept.front().second, std::string("供应信息|发布成功"));
    QCOMPARE(stored.Title(999999), std::string("百万标题 1000000"));
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<PublishRunTest>(argc, argv, gMarket);
}

#include "publish_run_test.moc"

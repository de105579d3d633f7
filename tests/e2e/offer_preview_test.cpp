// "预览下一条" through the program's real windows against the demo marketplace: without the offer
// form the preview says how to get one; right after the login it takes the form itself, shows
// the next row's offer and changes nothing (no row, no post, no run, the seller's title stays in
// the form), "换一组" draws other choices, and the run then posts exactly the bytes and the fields
// the preview showed last. Its pictures load as 图片设置 loads them (the demo's album pictures).
// The run's seconds pass as milliseconds (the timer's period divisor).
#include <json-c/json.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <map>
#include <memory>

#include "app/Pages.h"
#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"
#include "publish/ui/OfferPreviewWindow.h"
#include "publish/ui/PublishRun.h"
#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::Await;

namespace {
demo::DemoMarket* gMarket = nullptr;

constexpr char kOfferPath[] = "/offer/post/fill_product_info.htm";

using Fields = std::vector<std::pair<std::string, std::string>>;

// The offers the demo marketplace recorded: each one's fields (pictures apart, as it keeps them).
struct Received {
  std::map<std::string, std::string> fields;
  std::vector<std::string> pictures;
};

std::vector<Received> ReceivedOffers() {
  std::vector<Received> offers;
  json_object* root = json_tokener_parse(gMarket->RecordJson().c_str());
  json_object* list = nullptr;
  if (root && json_object_object_get_ex(root, "offers", &list)) {
    for (size_t i = 0; i < json_object_array_length(list); ++i) {
      json_object* o = json_object_array_get_idx(list, i);
      json_object *fields = nullptr, *pics = nullptr;
      Received r;
      if (json_object_object_get_ex(o, "fields", &fields)) {
        json_object_object_foreach(fields, key, value) {
          r.fields[key] = json_object_get_string(value);
        }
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

std::vector<std::string> PostedOfferBodies() {
  std::vector<std::string> bodies;
  for (const demo::RecordedRequest& r : gMarket->Requests()) {
    if (r.method == "POST" && r.path == kOfferPath) bodies.push_back(r.body);
  }
  return bodies;
}
}  // namespace

class OfferPreviewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<orvanta::testing::TempDir> dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
  MarketUi* market_ = nullptr;
  PublishRun* run_ = nullptr;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*window_, name);
  }
  OfferPreviewWindow* Preview() { return Find<OfferPreviewWindow>("预览下一条_窗口"); }
  // The title list as the seller sees it: every cell of every row, and the selection.
  std::vector<std::string> Rows() const {
    std::vector<std::string> cells;
    for (size_t i = 0; i < state_->titleList.RowCount(); ++i) {
      const TitleRow row = *state_->titleList.Row(i);
      cells.push_back(row.title + "|" + row.publishType + "|" + row.status);
    }
    for (size_t i : state_->titleList.SelectedRows()) cells.push_back(std::to_string(i));
    return cells;
  }
  // Presses `button` of the preview and waits for the preview it asks for.
  void PressAndWait(QPushButton* button) {
    QSignalSpy shown(Preview(), &OfferPreviewWindow::previewShown);
    button->click();
    QVERIFY(shown.wait(30000));
    QVERIFY(!Preview()->Composing());
  }
  // The fields table as shown.
  Fields ShownFields() {
    auto* table = Find<QTableWidget>("表单字段_表格");
    Fields fields;
    for (int i = 0; i < table->rowCount(); ++i) {
      fields.emplace_back(table->item(i, 0)->text().toStdString(),
                          table->item(i, 1)->text().toStdString());
    }
    return fields;
  }

 private slots:
  void initTestCase() {
    dir_ = std::make_unique<orvanta::testing::TempDir>();
    state_ = orvanta::testing::DemoState(*gMarket);
    QVERIFY(orvanta::testing::UseDemoDatabase(*state_, *dir_));
    const PublishType type = orvanta::testing::DemoPublishType(*state_);
    state_->publishTypes.ReplaceAll({type});
    window_ = orvanta::testing::DemoMainWindow(*state_, *dir_, &market_);
    const WindowParts parts = PopulatePages(*window_, *state_, market_);
    run_ = parts.run;
    QVERIFY(run_);
    run_->SetPeriodDivisor(100);
    // Choices everywhere, so a preview and a run that drew differently would differ.
    for (int i = 1; i <= 3; ++i) {
      (void)state_->content.library.AddContent(
          "html", "说明" + std::to_string(i),
          "<p>【插入标题】第" + std::to_string(i) + "款 &amp; 【随机句子】</p>", 1);
    }
    state_->content.sentences.SetText("现货供应。厂家直销。量大从优。支持定制。");
    ImageLibrarySettings pictures;
    pictures.maxpic = "2";
    state_->imageLibrary.SetSettings(pictures);
    state_->imageLibrary.SetChoiceMode(ImageChoiceMode::kRandom);
    std::vector<std::string> addresses;
    // Album pictures, as 图片设置 shows them (the demo draws them as SVG).
    for (int i = 1; i <= 5; ++i) {
      addresses.push_back("http://" + state_->endpoints.MarketplaceAlbumHost +
                          "/img/ibank/demo/" + std::to_string(i) + ".jpg");
    }
    (void)state_->imageLibrary.AddImages(state_->imageLibrary.AddGroup("演示图片"), addresses);
    for (int i = 1; i <= 3; ++i) {
      state_->titleList.AppendTitle("预览产品 " + std::to_string(i) + " 号 & 包邮");
    }
    window_->resize(1100, 750);
    window_->show();
  }
  void cleanupTestCase() { window_.reset(); }

  void withoutACapturedFormItSaysHowToGetOne() {
    QVERIFY(state_->market.capturedOfferPost.Empty());
    state_->publishTypes.Select(1);
    const auto rows = Rows();
    PressAndWait(Find<QPushButton>("预览下一条_按钮"));
    QVERIFY(Preview()->isVisible());
    QCOMPARE(Find<QLabel>("预览提示_标签")->text(), QString::fromUtf8(kNoOfferFormAdvice));
    QCOMPARE(Find<QTableWidget>("表单字段_表格")->rowCount(), 0);
    QCOMPARE(Find<QLabel>("预览标题_标签")->text(), QString());
    QCOMPARE(Rows(), rows);
    Preview()->close();
  }

  void theRunPostsExactlyWhatThePreviewShowed() {
    // Log in; the browser opens the offer form, which nothing has captured yet.
    QTest::mouseClick(Find<QRadioButton>("fabuleixing1"), Qt::LeftButton);
    LoginWindow* login = market_->CurrentLoginWindow();
    QVERIFY(login && login->isVisible());
    const QString failure = orvanta::testing::LogInThroughWindow(*login, *market_->OfferBrowser());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QTRY_COMPARE_WITH_TIMEOUT(CurrentAddress(*market_->OfferBrowser()),
                              QString::fromStdString(state_->endpoints.OfferFormAddress()), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!market_->OfferBrowser()->Loading(), 30000);
    QVERIFY(state_->market.capturedOfferPost.Empty());
    // What the seller typed into the form's title stays his.
    const DocumentHandle form = BrowserDocument(*market_->OfferBrowser());
    auto typed = Await<bool>([&](auto done) {
      RunPageScript(form, QStringLiteral("document.getElementById('subject').value = '我的标题';"),
                    done);
    });
    QVERIFY(typed && *typed);
    window_->PressHeaderObject(1);
    gMarket->ClearRecord();
    const int sentencePick = state_->content.LastSentencePick();

    // The preview of the next row, right after the login: row 0 of a list nobody selected in.
    const auto rows = Rows();
    PressAndWait(Find<QPushButton>("预览下一条_按钮"));
    const OfferPreview first = Preview()->Current();
    QCOMPARE(QString::fromStdString(first.message), QString());
    QCOMPARE(QString::fromStdString(first.rowStatus), QString());
    QVERIFY(!state_->market.capturedOfferPost.Empty());
    // The priming draws nothing from the pools, and its title marker leaves the form again.
    QCOMPARE(state_->content.LastSentencePick(), sentencePick);
    QTRY_COMPARE(Await<QVariant>([&](auto done) {
                   EvalPageScript(form, QStringLiteral("document.getElementById('subject').value"),
                                  done);
                 })
                     .value_or(QVariant())
                     .toString(),
                 QStringLiteral("我的标题"));
    QVERIFY(Find<QLabel>("预览提示_标签")->isHidden());
    QCOMPARE(Find<QLabel>("预览标题_标签")->text(), QStringLiteral("预览产品 1 号 & 包邮"));
    QCOMPARE(Find<QLabel>("预览发布地址_标签")->text(),
             QString::fromStdString(state_->endpoints.OfferFormAddress()));
    QCOMPARE(Find<QLabel>("预览数据大小_标签")->text(),
             QStringLiteral("%1 字节").arg(first.body.size()));
    QVERIFY(Find<QTextBrowser>("预览描述_浏览框")
                ->toPlainText()
                .startsWith(QStringLiteral("预览产品 1 号 & 包邮 第")));
    QCOMPARE(first.pictures.size(), size_t(2));
    const Fields firstFields = ShownFields();
    QVERIFY(std::find(firstFields.begin(), firstFields.end(),
                      std::pair<std::string, std::string>("subject", "预览产品 1 号 & 包邮")) !=
            firstFields.end());
    // Looking changed nothing.
    QCOMPARE(Rows(), rows);
    QVERIFY(PostedOfferBodies().empty());
    QVERIFY(!run_->Scheduler().Running());

    // "换一组": other choices for the same row, and the ones the run will take.
    PressAndWait(Find<QPushButton>("换一组_按钮"));
    const OfferPreview shown = Preview()->Current();
    QCOMPARE(shown.title, first.title);
    const Fields fields = ShownFields();
    QVERIFY(fields != firstFields);

    // A run of one offer: it posts the offer shown last, as the demo received it.
    Find<QCheckBox>("发布数量_选择框")->setChecked(true);
    Find<QLineEdit>("发布数量_编辑框")->setText("1");
    Find<QPushButton>("发布信息_按钮")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!run_->Scheduler().Running(), 120000);
    QTRY_COMPARE_WITH_TIMEOUT(state_->titleList.Row(0)->status, std::string("发布成功"), 30000);

    const std::vector<std::string> bodies = PostedOfferBodies();
    QCOMPARE(bodies.size(), size_t(1));
    QCOMPARE(bodies[0], shown.body);
    const std::vector<Received> offers = ReceivedOffers();
    QCOMPARE(offers.size(), size_t(1));
    std::map<std::string, std::string> shownFields;
    std::vector<std::string> shownPictures;
    for (const auto& [name, value] : fields) {
      if (name == "pictureUrl") {
        shownPictures.push_back(value);
      } else {
        QVERIFY2(shownFields.emplace(name, value).second, name.c_str());
      }
    }
    QCOMPARE(offers[0].fields, shownFields);
    QCOMPARE(offers[0].pictures, shownPictures);
    QCOMPARE(shownPictures, shown.pictures);
  }

  void thePreviewShowsThePicturesThePicturePageShows() {
    // The same browser profile and host mapping as 图片设置: every picture of the offer loads,
    // with no "无法载入图片" under it.
    auto* browser = Find<Browser>("预览图片_浏览框");
    const auto tiles = [&] {
      return Await<QVariant>([&](auto done) {
               EvalPageScript(BrowserDocument(*browser),
                              QStringLiteral("Array.from(document.querySelectorAll('.tile img'))"
                                             ".map(i => i.parentNode.className + '|' +"
                                             " (i.naturalWidth > 0)).join(',')"),
                              done);
             })
          .value_or(QVariant())
          .toString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(tiles(), QStringLiteral("tile loaded|true,tile loaded|true"), 30000);
    QCOMPARE(Preview()->Current().pictures.size(), size_t(2));
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<OfferPreviewTest>(argc, argv, gMarket);
}

#include "offer_preview_test.moc"

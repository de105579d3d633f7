// The preview window over a stand-in for the run: a composed offer shown part by part, thumbnails
// loaded by the window's browser from a local server (a picture that is no picture, or is not
// there, keeps its address), a refusal shown above the offer it refuses, and a request at a time.
#include <httplib.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QtTest>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/BrowserProfile.h"
#include "publish/ui/OfferPreviewWindow.h"
#include "publish/ui/PublishRun.h"
#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "support/ui/UiSupport.h"

using namespace orvanta;
using namespace orvanta::ui;

namespace {

// Keeps each request for the test to answer when it likes.
class HeldSource final : public OfferPreviewSource {
 public:
  void PreviewNextOffer(bool, std::function<void(OfferPreview)> done) override {
    pending.push_back(std::move(done));
  }
  void Answer(OfferPreview preview) {
    auto done = std::move(pending.front());
    pending.erase(pending.begin());
    done(std::move(preview));
  }
  std::vector<std::function<void(OfferPreview)>> pending;
};

std::string PngBytes() {
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

}  // namespace

class OfferPreviewWindowTest : public QObject {
  Q_OBJECT

 private:
  httplib::Server server_;
  std::thread serving_;
  int port_ = 0;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<orvanta::testing::TempDir> dir_;
  std::unique_ptr<BrowserProfile> profile_;
  std::unique_ptr<MainWindow> window_;
  HeldSource source_;
  OfferPreviewWindow* preview_ = nullptr;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*preview_, name);
  }
  QStringList ShownTiles() {
    auto* browser = Find<Browser>("预览图片_浏览框");
    QVariant answer;
    bool answered = false;
    EvalPageScript(BrowserDocument(*browser),
                   QStringLiteral("Array.from(document.querySelectorAll('.tile')).map("
                                  "t => t.className + '|' + t.lastChild.textContent).join('\\n')"),
                   [&](const QVariant& v) {
                     answer = v;
                     answered = true;
                   });
    (void)orvanta::testing::WaitUntil([&] { return answered; }, 10000);
    const QString text = answer.toString();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  }
  std::string Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private slots:
  void initTestCase() {
    const std::string png = PngBytes();
    server_.Get("/a.png", [png](const httplib::Request&, httplib::Response& res) {
      res.set_content(png, "image/png");
    });
    server_.Get("/bad.jpg", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>no picture</html>", "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    serving_ = std::thread([this] { server_.listen_after_bind(); });
    state_ = std::make_unique<AppState>();
    dir_ = std::make_unique<orvanta::testing::TempDir>();
    profile_ =
        std::make_unique<BrowserProfile>(state_->market, QString::fromStdString(dir_->Path()));
    window_ = std::make_unique<MainWindow>(WindowFactsOf(*state_));
    preview_ = new OfferPreviewWindow(*window_, source_, *profile_);
  }
  void cleanupTestCase() {
    window_.reset();
    profile_.reset();
    server_.stop();
    serving_.join();
  }

  void showsTheOfferAndItsPictures() {
    preview_->ShowNext();
    QCOMPARE(source_.pending.size(), size_t(1));
    QVERIFY(preview_->Composing());
    QCOMPARE(Find<QLabel>("预览提示_标签")->text(), QString::fromUtf8(kPreviewComposing));
    // One request at a time: its answer shows the next offer all the same.
    QVERIFY(!Find<QPushButton>("换一组_按钮")->isEnabled());
    preview_->Recompose();
    QCOMPARE(source_.pending.size(), size_t(1));

    OfferPreview p;
    p.row = 1;
    p.rowNumber = 7;
    p.title = "样品 & 包邮";
    p.publishType = "供应信息";
    p.postAddress = "http://offer.1688.com/offer/post/fill_product_info.htm";
    p.description = "<p>第一段 <b>加粗</b></p>";
    p.pictures = {Url("/a.png"), Url("/bad.jpg"), Url("/missing.png")};
    p.body = "subject=%D1%F9%C6%B7&";
    p.fields = {{"subject", "样品 & 包邮"}, {"details", p.description}};
    source_.Answer(p);

    QVERIFY(!preview_->Composing());
    QVERIFY(Find<QLabel>("预览提示_标签")->isHidden());
    QCOMPARE(Find<QLabel>("预览标题_标签")->text(), QStringLiteral("样品 & 包邮"));
    QCOMPARE(Find<QLabel>("预览行_标签")->text(),
             QStringLiteral("第 2 行（序号 7），发布类型：供应信息"));
    QCOMPARE(Find<QLabel>("预览数据大小_标签")->text(), QStringLiteral("21 字节"));
    QCOMPARE(Find<QTextBrowser>("预览描述_浏览框")->toPlainText(), QStringLiteral("第一段 加粗"));
    auto* table = Find<QTableWidget>("表单字段_表格");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("subject"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("样品 & 包邮"));

    // Each tile as the page shows it: its state and the text under it.
    const QStringList tiles = {
        QStringLiteral("tile loaded|") + QString::fromStdString(Url("/a.png")),
        QStringLiteral("tile failed|") + QString::fromUtf8(kPictureUnavailablePrefix) +
            QString::fromStdString(Url("/bad.jpg")),
        QStringLiteral("tile failed|") + QString::fromUtf8(kPictureUnavailablePrefix) +
            QString::fromStdString(Url("/missing.png"))};
    QTRY_COMPARE_WITH_TIMEOUT(ShownTiles(), tiles, 30000);
  }

  void aRefusalStandsAboveTheOfferItRefuses() {
    Find<QPushButton>("换一组_按钮")->click();
    OfferPreview p;
    p.title = "样品";
    p.rowStatus = "发布失败[原因]:至少应该选择一张产品图片！";
    p.fields = {{"subject", "样品"}};
    source_.Answer(p);
    QVERIFY(Find<QLabel>("预览提示_标签")->isVisibleTo(preview_));
    QCOMPARE(Find<QLabel>("预览提示_标签")->text(), QString::fromStdString(p.rowStatus));
    QCOMPARE(Find<QLabel>("预览标题_标签")->text(), QStringLiteral("样品"));
    QTRY_COMPARE(ShownTiles(), QStringList());

    // Nothing to compose: the message alone.
    Find<QPushButton>("换一组_按钮")->click();
    OfferPreview none;
    none.message = "请先选择发布类型！";
    source_.Answer(none);
    QCOMPARE(Find<QLabel>("预览提示_标签")->text(), QStringLiteral("请先选择发布类型！"));
    QVERIFY(!Find<QLabel>("预览标题_标签")->isVisibleTo(preview_));
    QCOMPARE(Find<QTableWidget>("表单字段_表格")->rowCount(), 0);
  }
};

int main(int argc, char** argv) {
  // Set before any window exists, so standard paths looked up later lead to test folders.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  OfferPreviewWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "offer_preview_window_test.moc"

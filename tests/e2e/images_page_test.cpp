// The image page in a real Qt WebEngine, built by the program's own page wiring: the picture
// page's contract through real mouse clicks, hostile addresses and group names, the group tree
// (browsing a group never changes the ticked one offers take pictures from), address checks,
// deleting a group only after a question, a configuration load followed by the page, and the
// album synchronisation against the demo marketplace.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <memory>
#include <thread>

#include "app/AppState.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "app/Pages.h"
#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "images/ui/ImagePage.h"
#include "images/ui/PicturePage.h"
#include "market/ui/Browser.h"
#include "market/ui/MarketUi.h"
#include "support/DemoLogin.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::Await;

namespace {
demo::DemoMarket* gMarket = nullptr;
// A quote of each kind, a backslash, a line break and a closing script tag; were it spliced into
// the script, it would set window.pwned.
const QString kHostileAddress = QStringLiteral(
    "http://127.0.0.1:1/a'b\"c\\d\n</script><script>window.pwned=1</script>"
    "');window.pwned=1;//.jpg");
const QString kHostileName = QStringLiteral("组'\"</script>\\n');window.pwned=2;//");
}  // namespace

class ImagesPageTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<orvanta::testing::TempDir> dir_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
  ImagePage* page_ = nullptr;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*window_, name);
  }
  ImageLibrary& Library() { return state_->imageLibrary; }
  QVariant Eval(const QString& expression) {
    return Await<QVariant>([&](auto done) { page_->Pictures().Evaluate(expression, done); })
        .value_or(QVariant());
  }
  int TileCount() {
    return Eval(QStringLiteral("document.querySelectorAll('.tile').length")).toInt();
  }
  // A real mouse click on the page element's centre. The point is taken again until the page
  // itself says the element is there: tiles settle their size in the frame after they come into
  // view, and a click at a point taken before would land beside its target.
  void ClickElement(const QString& id) {
    QVariantList xy;
    const bool placed = orvanta::testing::WaitUntil(
        [&] {
          xy = Eval(QStringLiteral("(function(){var e=document.getElementById('%1');"
                                   "if(!e)return [];"
                                   "e.scrollIntoView({block:'center'});"
                                   "var r=e.getBoundingClientRect();"
                                   "var x=r.left+r.width/2,y=r.top+r.height/2;"
                                   "var hit=document.elementFromPoint(x,y);"
                                   "return hit&&e.contains(hit)?[x,y]:[];})()")
                       .arg(id))
                   .toList();
          return xy.size() == 2;
        },
        10000);
    QVERIFY2(placed, qPrintable(id));
    QWidget* target = page_->Pictures().View()->focusProxy();
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {},
                      QPoint(qRound(xy[0].toDouble()), qRound(xy[1].toDouble())));
  }
  QTreeWidget* Tree() { return Find<QTreeWidget>("图片设置_树型框"); }
  QTreeWidgetItem* Root() { return Tree()->topLevelItem(0); }
  QTreeWidgetItem* GroupItem(int id) {
    for (int i = 0; i < Root()->childCount(); ++i)
      if (Root()->child(i)->data(0, Qt::UserRole).toInt() == id) return Root()->child(i);
    qFatal("no tree item for group %d", id);
  }
  // What a click on the group's check box does.
  void Tick(int group) { GroupItem(group)->setCheckState(0, Qt::Checked); }
  void Show(int group) { Tree()->setCurrentItem(GroupItem(group)); }
  int Shown() { return page_->Pictures().ShownGroup(); }
  int NewGroup(const QString& name) {
    Find<QPushButton>("添加分组_按钮")->click();
    QTreeWidgetItem* item = Tree()->currentItem();
    Tree()->closePersistentEditor(item);
    item->setText(0, name);  // what the in-place editor commits
    return item->data(0, Qt::UserRole).toInt();
  }
  void AddAddress(const QString& address) {
    Find<QLineEdit>("图片地址_编辑框")->setText(address);
    Find<QPushButton>("单张添加图片_按钮")->click();
  }
  void LogIn() {
    QVERIFY(orvanta::testing::LogInToDemo(state_->endpoints, state_->sessionCookie));
  }
  void Sync(int albumIndex) {
    Find<QComboBox>("组合框2")->setCurrentIndex(albumIndex);
    QSignalSpy finished(page_, &ImagePage::albumSyncFinished);
    QPushButton* sync = Find<QPushButton>("同步相册_按钮");
    sync->click();
    QCOMPARE(sync->text(), QStringLiteral("正在同步"));
    QVERIFY(!sync->isEnabled());
    QVERIFY(finished.wait(30000));
    QCOMPARE(sync->text(), QStringLiteral("同步相册"));
    QVERIFY(sync->isEnabled());
  }

 private slots:
  void initTestCase() {
    dir_ = std::make_unique<orvanta::testing::TempDir>();
    state_ = orvanta::testing::DemoState(*gMarket);
    state_->ProgramDirectory = ORVANTA_BIN_DIR;
    (void)state_->imageLibrary.Replace({"我的图片", "", "1", "3"}, {});
    MarketUi* market = nullptr;
    window_ = orvanta::testing::DemoMainWindow(*state_, *dir_, &market);
    PopulatePages(*window_, *state_, market);
    page_ = window_->findChild<ImagePage*>();
    QVERIFY(page_);
    QCOMPARE(page_->Pictures().View()->objectName(), QStringLiteral("互联网浏览器1"));
    window_->Tabs()->setCurrentIndex(3);
    window_->resize(1200, 800);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTRY_COMPARE_WITH_TIMEOUT(Eval(QStringLiteral("typeof Add_PicList")).toString(),
                              QStringLiteral("function"), 20000);
    ui::testing::SuppressMessages(true);
  }
  void cleanupTestCase() { window_.reset(); }

  void controlsAndHint() {
    QCOMPARE(Root()->text(0), QStringLiteral("我的图片"));
    QCOMPARE(Root()->data(0, Qt::UserRole).toInt(), 0);
    QVERIFY(!(Root()->flags() & Qt::ItemIsEditable));
    QVERIFY(!Root()->icon(0).isNull());
    QCOMPARE(Find<QCheckBox>("图片选择方式_选择框")->text(), QStringLiteral("顺序取图片"));
    QComboBox* albums = Find<QComboBox>("组合框2");
    QCOMPARE(albums->count(), 4);
    QCOMPARE(albums->itemText(3), QStringLiteral("4"));
    QCOMPARE(Find<QPushButton>("同步相册_按钮")->text(), QStringLiteral("同步相册"));

    QLineEdit* address = Find<QLineEdit>("图片地址_编辑框");
    address->setFocus();
    QWidget* balloon = Find<QWidget>("气球提示框1");
    QTRY_VERIFY(balloon->isVisible());
    const QString hint = qobject_cast<QLabel*>(balloon)->text();
    QVERIFY(hint.startsWith(QStringLiteral("图片格式范例如：")));
    QVERIFY(hint.endsWith(QStringLiteral("/biginfopic/2014-1/18_16_54_24_828.jpg")));

    // The choice mode follows clicks only.
    QCOMPARE(Library().ChoiceMode(), ImageChoiceMode::kUnset);
    QCheckBox* mode = Find<QCheckBox>("图片选择方式_选择框");
    const QPoint box(6, mode->height() / 2);
    QTest::mouseClick(mode, Qt::LeftButton, {}, box);
    QCOMPARE(Library().ChoiceMode(), ImageChoiceMode::kSequential);
    QTest::mouseClick(mode, Qt::LeftButton, {}, box);
    QCOMPARE(Library().ChoiceMode(), ImageChoiceMode::kRandom);
  }

  void refusals() {
    Tree()->setCurrentItem(Root());
    AddAddress(QStringLiteral("http://x/1.jpg"));  // no group selected
    Find<QPushButton>("同步相册_按钮")->click();
    int g = NewGroup(QStringLiteral("空地址"));
    // The first group of a library is the one offers take pictures from; it shows ticked.
    QCOMPARE(Library().CurrentGroup(), g);
    QCOMPARE(GroupItem(g)->checkState(0), Qt::Checked);
    AddAddress(QString());
    QCOMPARE(ui::testing::TakeShownTexts(),
             (QStringList{QStringLiteral("图片地址不能为空,或者选中一个分组，再添加！"),
                          QStringLiteral("请选择图片分组"),
                          QStringLiteral("图片地址不能为空,或者选中一个分组，再添加！")}));
    QVERIFY(Library().ImagesOf(g).empty());

    // An empty name is refused; the record keeps its name.
    Tree()->currentItem()->setText(0, QString());
    QCOMPARE(Tree()->currentItem()->text(0), QStringLiteral("空地址"));
    QCOMPARE(Library().Find(g)->text, "空地址");
  }

  void pageContractThroughRealClicks() {
    int g = NewGroup(kHostileName);
    QCOMPARE(Library().Find(g)->text, kHostileName.toStdString());
    QCOMPARE(Shown(), g);
    AddAddress(QStringLiteral("http://127.0.0.1:1/one.jpg"));
    // Typed in, an address with a line break is refused; a load or an album can still bring one.
    AddAddress(kHostileAddress);
    QCOMPARE(Library().ImagesOf(g).size(), size_t{1});
    QCOMPARE(Library().AddImages(g, {kHostileAddress.toStdString()}).size(), size_t{1});
    page_->Pictures().Refresh(g);
    AddAddress(QStringLiteral("http://127.0.0.1:1/three.jpg"));
    auto pictures = Library().ImagesOf(g);
    QCOMPARE(pictures.size(), size_t{3});
    QTRY_COMPARE(TileCount(), 3);
    const QString hostileId = QString::number(pictures[1].id);
    QCOMPARE(
        Eval(QStringLiteral("document.querySelector('#tile_%1 .addr').textContent").arg(hostileId))
            .toString(),
        kHostileAddress);
    QTRY_COMPARE(Eval(QStringLiteral("document.getElementById('imgck_%1').getAttribute('src')")
                          .arg(hostileId))
                     .toString(),
                 kHostileAddress);

    // Refreshing shows the same, the group's name as written.
    Tree()->setCurrentItem(Root());
    Tree()->setCurrentItem(
        Tree()->findItems(kHostileName, Qt::MatchExactly | Qt::MatchRecursive)[0]);
    QTRY_COMPARE(
        Eval(QStringLiteral("document.getElementById('group_name').textContent")).toString(),
        kHostileName);
    QCOMPARE(TileCount(), 3);
    QVERIFY(Eval(QStringLiteral("typeof window.pwned")).toString() == QStringLiteral("undefined"));

    // Tick, untick: the page and the record agree.
    const QString first = QString::number(pictures[0].id);
    ClickElement(QStringLiteral("check_") + first);
    QTRY_VERIFY(Library().Find(pictures[0].id)->checked);
    QVERIFY(Eval(QStringLiteral("document.getElementById('tile_%1').classList.contains('on')")
                     .arg(first))
                .toBool());
    ClickElement(QStringLiteral("check_") + first);
    QTRY_VERIFY(!Library().Find(pictures[0].id)->checked);
    ClickElement(QStringLiteral("check_") + first);
    QTRY_VERIFY(Library().Find(pictures[0].id)->checked);

    // Inspect: the address goes into the box.
    Find<QLineEdit>("图片地址_编辑框")->clear();
    ClickElement(QStringLiteral("imgck_") + hostileId);
    QTRY_COMPARE(Find<QLineEdit>("图片地址_编辑框")->text(), kHostileAddress);

    // Delete.
    ClickElement(QStringLiteral("del_") + hostileId);
    QTRY_COMPARE(TileCount(), 2);
    QVERIFY(!Library().Find(pictures[1].id));
    QCOMPARE(Library().ImagesOf(g).size(), size_t{2});

    // The choice follows the page's tick: only the ticked picture, once the group is ticked.
    Library().SetSettings({"我的图片", "", "1", "4"});
    Tick(g);
    QCOMPARE(Library().CurrentGroup(), g);
    QCOMPARE(Library().ChooseOfferImages(), std::vector<std::string>{pictures[0].text});
    QVERIFY(Eval(QStringLiteral("typeof window.pwned")).toString() == QStringLiteral("undefined"));
  }

  void deleteGroupSelectsTheItemAbove() {
    int a = NewGroup(QStringLiteral("甲"));
    AddAddress(QStringLiteral("http://127.0.0.1:1/a.jpg"));
    int b = NewGroup(QStringLiteral("乙"));
    AddAddress(QStringLiteral("http://127.0.0.1:1/b1.jpg"));
    AddAddress(QStringLiteral("http://127.0.0.1:1/b2.jpg"));
    QTRY_COMPARE(TileCount(), 2);
    const size_t before = Library().Size();
    const int ticked = Library().CurrentGroup();
    // A group with pictures goes only after a question naming it; "否" keeps it.
    (void)ui::testing::TakeShownTexts();
    ui::testing::SetNextAnswer(QMessageBox::No);
    Find<QPushButton>("删除分组_按钮")->click();
    QCOMPARE(ui::testing::TakeShownTexts(),
             QStringList{QStringLiteral("确定要删除分组“乙”及其中的 2 张图片吗？")});
    QCOMPARE(Library().Size(), before);
    ui::testing::SetNextAnswer(QMessageBox::Yes);
    Find<QPushButton>("删除分组_按钮")->click();
    QCOMPARE(Library().Size(), before - 3);
    QVERIFY(!Library().Find(b));
    QCOMPARE(Tree()->currentItem()->data(0, Qt::UserRole).toInt(), a);
    QCOMPARE(Shown(), a);
    QCOMPARE(Library().CurrentGroup(), ticked);  // deleting another group leaves the tick alone
    QTRY_COMPARE(TileCount(), 1);

    // Deleting the ticked group leaves none ticked (no silent switch to another) and says so.
    Tick(a);
    ui::testing::SetNextAnswer(QMessageBox::Yes);
    Find<QPushButton>("删除分组_按钮")->click();
    QVERIFY(!Library().Find(a));
    QCOMPARE(Library().CurrentGroup(), 0);
    QVERIFY(window_->StatusText(2).contains(QStringLiteral("请勾选一个分组")));
    Tick(ticked);

    // The root selected: nothing happens.
    Tree()->setCurrentItem(Root());
    const auto records = Library().Records();
    Find<QPushButton>("删除分组_按钮")->click();
    QCOMPARE(Library().Records(), records);
    QCOMPARE(Root()->childCount(),
             static_cast<int>(std::count_if(records.begin(), records.end(),
                                            [](const ImageRecord& r) { return r.IsGroup(); })));
  }

  // The seller ticks pictures in one group, then looks through another before a run: offers
  // still take the ticked group's pictures.
  void browsingAnotherGroupKeepsTheTickedOne() {
    Library().SetSettings({"我的图片", "", "1", "4"});
    QCoreApplication::processEvents();  // the tree's rebuild after new settings
    int chosen = NewGroup(QStringLiteral("发布用"));
    AddAddress(QStringLiteral("http://127.0.0.1:1/chosen1.jpg"));
    AddAddress(QStringLiteral("http://127.0.0.1:1/chosen2.jpg"));
    Tick(chosen);
    QVERIFY(GroupItem(chosen)->font(0).bold());
    int other = NewGroup(QStringLiteral("只是看看"));
    AddAddress(QStringLiteral("http://127.0.0.1:1/other.jpg"));
    QCOMPARE(GroupItem(chosen)->checkState(0), Qt::Checked);
    QCOMPARE(GroupItem(other)->checkState(0), Qt::Unchecked);
    Show(other);
    QTRY_COMPARE(TileCount(), 1);
    QCOMPARE(Library().CurrentGroup(), chosen);
    auto images = Library().ChooseOfferImages();
    std::sort(images.begin(), images.end());
    QCOMPARE(images, (std::vector<std::string>{"http://127.0.0.1:1/chosen1.jpg",
                                               "http://127.0.0.1:1/chosen2.jpg"}));
    // Unticking the ticked group is refused: offers would have no pictures at all.
    GroupItem(chosen)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(Library().CurrentGroup(), chosen);
    QCOMPARE(GroupItem(chosen)->checkState(0), Qt::Checked);
    // Ticking another moves the tick; one group at a time.
    Tick(other);
    QCOMPARE(Library().CurrentGroup(), other);
    QCOMPARE(GroupItem(chosen)->checkState(0), Qt::Unchecked);
    QCOMPARE(Library().ChooseOfferImages(),
             std::vector<std::string>{"http://127.0.0.1:1/other.jpg"});
    Tick(chosen);
  }

  // Addresses are trimmed and checked; the box empties after an add and keeps a refused one.
  void singleAddressesAreTrimmedAndChecked() {
    int g = NewGroup(QStringLiteral("地址检查"));
    auto* box = Find<QLineEdit>("图片地址_编辑框");
    (void)ui::testing::TakeShownTexts();
    AddAddress(QStringLiteral("  http://127.0.0.1:1/trim.jpg \u3000"));
    QCOMPARE(Library().ImagesOf(g).size(), size_t{1});
    QCOMPARE(Library().ImagesOf(g)[0].text, "http://127.0.0.1:1/trim.jpg");
    QVERIFY(box->text().isEmpty());
    QTRY_COMPARE(TileCount(), 1);
    for (const QString& bad : {QStringLiteral("ftp://127.0.0.1/a.jpg"),
                               QStringLiteral("127.0.0.1/a.jpg"),
                               QStringLiteral("http://127.0.0.1/a b.jpg")}) {
      AddAddress(bad);
      QCOMPARE(box->text(), bad);
    }
    QCOMPARE(Library().ImagesOf(g).size(), size_t{1});
    const QStringList shown = ui::testing::TakeShownTexts();
    QCOMPARE(shown.size(), 3);
    QVERIFY(shown[0].contains(QStringLiteral("http://")));
    QVERIFY(shown[2].contains(QStringLiteral("空格")));
    // An empty group goes without a question.
    Find<QPushButton>("删除分组_按钮")->click();  // holds one picture: asks
    QCOMPARE(ui::testing::TakeShownTexts().size(), 1);
    QVERIFY(Library().Find(g));
    int empty = NewGroup(QStringLiteral("空的"));
    Find<QPushButton>("删除分组_按钮")->click();
    QVERIFY(ui::testing::TakeShownTexts().isEmpty());
    QVERIFY(!Library().Find(empty));
  }

  void aFullLibraryRefusesTheNextPicture() {
    int g = NewGroup(QStringLiteral("满"));
    const size_t room = ImageLibrary::kMaxRecords - Library().Size();
    QCOMPARE(
        Library().AddImages(g, std::vector<std::string>(room, "http://127.0.0.1:1/f.jpg")).size(),
        room);
    AddAddress(QStringLiteral("http://127.0.0.1:1/one-too-many.jpg"));
    QCOMPARE(Library().Size(), size_t{1000});
    QCOMPARE(window_->StatusText(2), QStringLiteral("图片库已满（最多1000条记录），不能再添加"));
    Find<QPushButton>("添加分组_按钮")->click();
    QCOMPARE(Library().Size(), size_t{1000});
    QCOMPARE(Tree()->currentItem()->data(0, Qt::UserRole).toInt(), g);
    ui::testing::SetNextAnswer(QMessageBox::Yes);
    Find<QPushButton>("删除分组_按钮")->click();
    QVERIFY(!Library().Find(g));
  }

  // A configuration load replaces the library from a worker; the tree and page follow.
  void aLoadIsFollowedByTreeAndPage() {
    std::thread loader([this] {
      (void)Library().Replace(
          {"载入的图片", "", "1", "3"},
          {{"第一组", false, {{"http://127.0.0.1:1/l1.jpg", false}}},
           {"第二组",
            true,
            {{"http://127.0.0.1:1/l2.jpg", true}, {"http://127.0.0.1:1/l3.jpg", false}}}});
    });
    loader.join();
    QTRY_COMPARE(Root()->text(0), QStringLiteral("载入的图片"));
    QCOMPARE(Root()->childCount(), 2);
    QVERIFY(Root()->isExpanded());
    QCOMPARE(Tree()->currentItem()->text(0), QStringLiteral("第二组"));
    QCOMPARE(Root()->child(1)->checkState(0), Qt::Checked);
    QCOMPARE(Root()->child(0)->checkState(0), Qt::Unchecked);
    QTRY_COMPARE(TileCount(), 2);
    QCOMPARE(Eval(QStringLiteral("document.querySelectorAll('.tile.on').length")).toInt(), 1);
  }

  void albumSyncAgainstTheDemoMarketplace() {
    // Logged out: nothing is added, and the status bar says why.
    Tree()->setCurrentItem(Root()->child(0));
    const int g = Shown();  // pictures go into the group on show, ticked or not
    Sync(0);
    QVERIFY(Library().ImagesOf(g).size() == 1);
    QCOMPARE(window_->StatusText(2), QStringLiteral("同步相册失败：没有找到相册，请先登录"));

    LogIn();
    Sync(0);  // album 1 has 150 images: the first 100
    QCOMPARE(Library().ImagesOf(g).size(), size_t{101});
    QCOMPARE(window_->StatusText(2), QStringLiteral("同步相册完毕：新添加了100张图片"));
    QTRY_COMPARE(TileCount(), 101);
    Sync(0);  // twice adds nothing twice
    QCOMPARE(Library().ImagesOf(g).size(), size_t{101});
    QCOMPARE(window_->StatusText(2),
             QStringLiteral("同步相册完毕：新添加了0张图片，100张已在分组中"));
    QTest::qWait(100);
    QCOMPARE(TileCount(), 101);
    // The pictures are served and shown.
    const QString last = QString::number(Library().ImagesOf(g).back().id);
    QTRY_COMPARE_WITH_TIMEOUT(
        Eval(QStringLiteral("(function(){var i=document.getElementById('imgck_%1');"
                            "i.scrollIntoView();return i.complete&&i.naturalWidth>0?'shown':"
                            "i.src+' '+i.complete+' '+i.naturalWidth+' '+i.className;})()")
                 .arg(last))
            .toString(),
        QStringLiteral("shown"), 15000);

    Sync(2);  // album 3 of 2
    QCOMPARE(Library().ImagesOf(g).size(), size_t{101});
    QCOMPARE(window_->StatusText(2), QStringLiteral("同步相册失败：没有第3个相册（共2个相册）"));
    Sync(1);  // album 2: 12 images
    QCOMPARE(Library().ImagesOf(g).size(), size_t{113});
  }

  // Last: closing the window while the synchronisation waits on an album page that never comes.
  // The request is cancelled, so the window is gone long before the request's time-out (15 s);
  // the bound tells cancelled from timed out, it measures no speed.
  void closingDuringAStalledSyncEndsItPromptly() {
    gMarket->SetFault("/album/image_list.htm", {demo::Fault::Stall});
    gMarket->ClearRecord();
    Find<QComboBox>("组合框2")->setCurrentIndex(0);
    Find<QPushButton>("同步相册_按钮")->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        [] {
          for (const demo::RecordedRequest& r : gMarket->Requests()) {
            if (r.path == "/album/image_list.htm") return true;
          }
          return false;
        }(),
        10000);
    QElapsedTimer timer;
    timer.start();
    window_.reset();
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    gMarket->SetFault("/album/image_list.htm", {});
  }
};

int main(int argc, char** argv) {
  return orvanta::testing::RunAgainstDemoMarket<ImagesPageTest>(argc, argv, gMarket);
}

#include "images_page_test.moc"

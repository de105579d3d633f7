// The main window frame: start-up, header navigation (also spread over a wide window), status
// bar, lock, saving animation, close, and the window's place remembered between runs.
#include <QStandardPaths>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QtTest>

#include "app/AppState.h"
#include "shell/Shell.h"
#include "shell/Dialogs.h"
#include "shell/HeaderBar.h"
#include "app/InitialLoad.h"
#include "shell/MainWindow.h"
#include "app/Pages.h"
#include "app/Startup.h"
#include "shell/WindowPlacement.h"
#include "support/TempDir.h"
#include "ui/program_support.h"

using orvanta::AppState;
using orvanta::testing::TempDir;
using namespace orvanta::ui;
using Picture = HeaderBar::Picture;

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void startupShowsTheMainWindowWhenTheLoadFinishes();
  void startupBarFollowsTheTitleLoad();
  void captionEndsInVWithoutConfigIni();
  void headerSelectsPagesAndPictures();
  void loginObjectSelectsTheParameterPage();
  void headerSpreadsOverAWideWindow();
  void lockDisablesHeaderAndPages();
  void savingAnimationCyclesDots();
  void closeRules();
  void minimiseWithoutTrayStaysReachable();
  void trayTip();
  void initialLoadNamesTheCurrentConfiguration();
  void expansionSeesTheTitleList();
  void placementIsRememberedAcrossStarts();
  void placementOffEveryScreenFallsBackToTheDefault();
  void everyCaptionShowsWholeAtTheDefaultSize();
};

void MainWindowTest::startupShowsTheMainWindowWhenTheLoadFinishes() {
  TempDir dir;
  dir.Write("Config.ini", "[Config]\r\nVer=2.5.1\r\n");
  AppState state;
  state.ProgramDirectory = dir.Path();
  Startup startup(state, StartupTimings{5, 5, 10, 5});
  QSignalSpy finished(&startup, &Startup::finished);
  startup.Begin();
  QVERIFY(startup.Splash() && startup.Splash()->isVisible());
  QVERIFY(!startup.Window()->isVisible());
  QVERIFY(finished.wait(5000));
  QVERIFY(startup.Splash() == nullptr);
  MainWindow* w = startup.Window();
  QVERIFY(w->isVisible());
  QCOMPARE(w->windowTitle(), QStringLiteral("Orvanta-阿里巴巴V2.5.1"));
  QCOMPARE(w->Tabs()->count(), 7);
  const QStringList captions = {"发布信息", "标题设置", "内容管理", "图片设置",
                                "段落设置", "参数设置", "排名优化"};
  for (int i = 0; i < 7; ++i) QCOMPARE(w->Tabs()->tabText(i), captions[i]);
  QCOMPARE(w->Tabs()->currentIndex(), 0);
  QCOMPARE(w->StatusText(0), QStringLiteral("当前用户：未登录"));
  QCOMPARE(w->StatusText(2), QStringLiteral("配置信息加载完毕！"));
  QVERIFY(w->findChild<QWidget*>(QStringLiteral("状态条")));
  QVERIFY(w->findChild<QWidget*>(QStringLiteral("动画框1")));
}

void MainWindowTest::startupBarFollowsTheTitleLoad() {
  TempDir dir;
  AppState state;
  state.ProgramDirectory = dir.Path();
  Startup startup(state, StartupTimings{1, 1, 20, 1});
  // A load of 10 rows that arrive one at a time: the bar steps through the percentages. The next
  // row arrives only once the bar has shown the current one, so several polls queued while the
  // GUI thread was busy cannot skip a step.
  startup.SetLoadConfiguration([&state] { state.load.TitlesTotal = 10; });
  QList<int> seen;
  connect(&startup, &Startup::progressChanged, this, [&](int p) {
    seen << p;
    const int loaded = state.load.TitlesLoaded;
    if (p != loaded * 10 || loaded >= 10) return;
    state.load.TitlesLoaded = loaded + 1;
    if (loaded + 1 >= 10) state.load.ConfigLoadFinished = true;
  });
  QSignalSpy finished(&startup, &Startup::finished);
  startup.Begin();
  QVERIFY(finished.wait(5000));
  QVERIFY(seen.size() >= 3);
  QCOMPARE(seen.last(), 100);
  for (int i = 1; i < seen.size(); ++i) QVERIFY(seen[i] >= seen[i - 1]);
  QVERIFY(seen.contains(10) && seen.contains(50));
}

void MainWindowTest::captionEndsInVWithoutConfigIni() {
  TempDir dir;
  AppState state;
  state.ProgramDirectory = dir.Path();
  MainWindow w(WindowFactsOf(state));
  QCOMPARE(w.windowTitle(), QStringLiteral("Orvanta-阿里巴巴V"));
}

void MainWindowTest::headerSelectsPagesAndPictures() {
  AppState state;
  MainWindow w(WindowFactsOf(state));
  HeaderBar* h = w.Header();
  // At creation object 1 looks selected, but nothing is recorded as selected: hovering and
  // leaving it shows its normal picture.
  QCOMPARE(h->PictureOf(1), Picture::Selected);
  QCOMPARE(h->SelectedObject(), 0);
  h->ObjectEntered(1);
  QCOMPARE(h->PictureOf(1), Picture::Hover);
  h->ObjectLeft(1);
  QCOMPARE(h->PictureOf(1), Picture::Normal);

  struct Case {
    int object, page;
  } cases[] = {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {1, 0}};
  for (const auto& c : cases) {
    QTest::mouseClick(h, Qt::LeftButton, {}, h->ObjectRect(c.object).center());
    QCOMPARE(w.Tabs()->currentIndex(), c.page);
    QCOMPARE(h->SelectedObject(), c.object);
    for (int o = 1; o <= 8; ++o)
      QCOMPARE(h->PictureOf(o), o == c.object ? Picture::Selected : Picture::Normal);
  }
  // Objects 3 and 8 use their selected picture for hover; the selected object stays selected.
  h->ObjectEntered(3);
  QCOMPARE(h->PictureOf(3), Picture::Selected);
  h->ObjectLeft(3);
  QCOMPARE(h->PictureOf(3), Picture::Normal);
  h->ObjectEntered(1);
  h->ObjectLeft(1);
  QCOMPARE(h->PictureOf(1), Picture::Selected);

  // Leaving the content page through the header runs the hooks with the page being left; a page
  // switch asked by a panel goes the same way.
  QList<Page> left;
  w.AddBeforePageSwitchHook([&](Page from) { left << from; });
  w.PressHeaderObject(3);
  w.PressHeaderObject(1);
  w.ShowPage(Page::k参数设置);
  QCOMPARE(left, (QList<Page>{Page::k发布信息, Page::k内容管理, Page::k发布信息}));
  QCOMPARE(w.Tabs()->currentIndex(), 5);
  QCOMPARE(h->SelectedObject(), 6);
}

void MainWindowTest::loginObjectSelectsTheParameterPage() {
  AppState state;
  MainWindow w(WindowFactsOf(state));
  int loginRequests = 0;
  w.SetLoginRequestedHook([&] { ++loginRequests; });
  QTest::mouseClick(w.Header(), Qt::LeftButton, {}, w.Header()->ObjectRect(8).center());
  QCOMPARE(w.Tabs()->currentIndex(), 5);
  QCOMPARE(w.Header()->PictureOf(6), Picture::Selected);
  QCOMPARE(w.Header()->PictureOf(8), Picture::Normal);
  QCOMPARE(loginRequests, 1);
}

void MainWindowTest::headerSpreadsOverAWideWindow() {
  TempDir dir;  // no place remembered: the default size
  testing::SetPlacementFolder(QString::fromStdString(dir.Path()));
  AppState state;
  MainWindow w(WindowFactsOf(state));
  testing::SetPlacementFolder({});
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  HeaderBar* h = w.Header();
  // The default size keeps the design's places.
  QCOMPARE(h->width(), HeaderBar::kDesignWidth);
  QCOMPARE(h->ObjectRect(1), QRect(0, 0, 119, 45));
  QCOMPARE(h->ObjectRect(2), QRect(122, 0, 117, 45));
  QCOMPARE(h->ObjectRect(8), QRect(857, 0, 103, 45));

  QList<QRect> designed;
  for (int o = 1; o <= HeaderBar::kObjects; ++o) designed << h->ObjectRect(o);

  w.resize(1700, w.height());
  QTRY_COMPARE(h->width(), 1700);
  for (int o = 1; o <= HeaderBar::kObjects; ++o) {
    const QRect r = h->ObjectRect(o);
    QVERIFY2(r.width() > designed[o - 1].width(), qPrintable(QString::number(o)));
    if (o > 1) QVERIFY2(r.left() > h->ObjectRect(o - 1).right(), qPrintable(QString::number(o)));
  }
  QVERIFY(h->ObjectRect(8).right() >= 1700 - 2);
  // Clicks find the spread objects.
  QTest::mouseClick(h, Qt::LeftButton, {}, h->ObjectRect(7).center());
  QCOMPARE(w.Tabs()->currentIndex(), 6);
  QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(1690, 20));
  QCOMPARE(w.Tabs()->currentIndex(), 5);  // object 8, the login object
}

void MainWindowTest::lockDisablesHeaderAndPages() {
  AppState state;
  MainWindow w(WindowFactsOf(state));
  PopulatePages(w, state);
  w.LockMainWindow(true);
  auto* label = w.findChild<QLabel*>(QStringLiteral("保存配置信息_标签"));
  QVERIFY(label && !label->isHidden());
  QVERIFY(!w.Header()->isEnabled());
  QVERIFY(!w.Tabs()->isEnabled());
  // While locked, header clicks do nothing.
  w.PressHeaderObject(4);
  QCOMPARE(w.Tabs()->currentIndex(), 0);
  w.UnlockMainWindow();
  QVERIFY(label->isHidden());
  QVERIFY(w.Header()->isEnabled() && w.Tabs()->isEnabled());
  QVERIFY(w.findChild<QWidget*>(QStringLiteral("发布信息_按钮"))->isEnabled());
  QVERIFY(!w.findChild<QWidget*>(QStringLiteral("停止发布信息_按钮"))->isEnabled());

  // From a worker thread the calls arrive through the event loop.
  std::thread([&] {
    w.LockMainWindow(false);
    w.ShowStatus(QStringLiteral("来自工作线程"));
  }).join();
  QTRY_VERIFY(!w.Tabs()->isEnabled());
  QTRY_COMPARE(w.StatusText(2), QStringLiteral("来自工作线程"));
  QVERIFY(label->isHidden());
}

void MainWindowTest::savingAnimationCyclesDots() {
  AppState state;
  MainWindow w(WindowFactsOf(state));
  w.LockMainWindow(true);
  w.StartSavingAnimation();
  auto* label = w.findChild<QLabel*>(QStringLiteral("保存配置信息_标签"));
  QCOMPARE(label->text(), QStringLiteral("稍等，系统正在保存配置信息"));
  QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("稍等，系统正在保存配置信息."), 2500);
  // The end is told, not polled: the dots stop although nothing else changed.
  w.EndSavingAnimation(QStringLiteral("保存配置完毕！"));
  QTest::qWait(1200);  // checks that the dots stop: the text stays through more than one period
  QCOMPARE(label->text(), QStringLiteral("保存配置完毕！"));
}

void MainWindowTest::closeRules() {
  AppState state;
  state.SetCurrentConfigName("默认配置");
  MainWindow w(WindowFactsOf(state));
  w.show();
  QSignalSpy accepted(&w, &MainWindow::closeAccepted);

  // While a save runs the close is refused without a question.
  state.SaveInProgress = true;
  testing::TakeShownTexts();
  QVERIFY(!w.close());
  QVERIFY(testing::TakeShownTexts().isEmpty());
  state.SaveInProgress = false;

  // Yes with a save that starts keeps the window open; No lets it close.
  w.SetSaveOnCloseHook([] { return true; });
  testing::SetNextAnswer(QMessageBox::Yes);
  QVERIFY(!w.close());
  QCOMPARE(testing::TakeShownTexts(), QStringList{QStringLiteral("是否保存配置信息？")});
  QCOMPARE(accepted.count(), 0);
  testing::SetNextAnswer(QMessageBox::No);
  QVERIFY(w.close());
  QCOMPARE(accepted.count(), 1);
}

void MainWindowTest::minimiseWithoutTrayStaysReachable() {
  // Hidden without a notification area, the window could never be brought back.
  if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("this desktop has a notification area");
  AppState state;
  MainWindow w(WindowFactsOf(state));
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  for (int round = 0; round < 2; ++round) {
    w.showMinimized();
    QVERIFY(w.isMinimized());
    QTest::qWait(50);  // checks that no hide comes queued meanwhile
    QVERIFY(w.isVisible());
    QVERIFY(!w.findChild<QSystemTrayIcon*>());
    w.showNormal();
    QVERIFY(!w.isMinimized());
    QVERIFY(w.isVisible());
  }
}

void MainWindowTest::trayTip() {
  QCOMPARE(TrayTipFor(QStringLiteral("Orvanta-阿里巴巴V1.0")), QStringLiteral("阿里巴巴V1.0"));
  QCOMPARE(TrayTipFor(QStringLiteral("无横线")), QString());
  QCOMPARE(TrayTipFor(QStringLiteral("a-b-c")), QStringLiteral("c"));
}

void MainWindowTest::initialLoadNamesTheCurrentConfiguration() {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    QString status;
    std::string name;
  } cases[] = {
      {"shipped database",
       [](const TempDir& d) { QVERIFY(orvanta::testing::BuildDemoDatabase(d.Path())); },
       QStringLiteral("当前配置：默认配置"), "默认配置"},
      {"missing database", [](const TempDir&) {}, QStringLiteral("当前配置：* 未保存"), ""},
      {"corrupt database", [](const TempDir& d) { d.Write("dat.db", std::string(4096, 'x')); },
       QStringLiteral("当前配置：* 未保存"), ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    c.prepare(dir);
    AppState state;
    state.ProgramDirectory = dir.Path();
    state.configStore = std::make_unique<orvanta::ConfigStore>(dir.Path());
    (void)state.configStore->Open();
    MainWindow w(WindowFactsOf(state));
    LoadCurrentConfiguration(*PopulatePages(w, state).config);
    // Read on a worker; its end finishes the load.
    QTRY_COMPARE(state.load.LoadPercent(), 100);
    QTRY_VERIFY2(w.StatusText(1) == c.status, c.what);
    QVERIFY2(state.CurrentConfigName() == c.name,
             (std::string(c.what) + ": " + state.CurrentConfigName()).c_str());
    // The store never creates a missing database.
    if (std::string(c.what) == "missing database")
      QVERIFY(!QFile::exists(QString::fromStdString(dir.File("dat.db"))));
  }
}

void MainWindowTest::expansionSeesTheTitleList() {
  AppState state;
  QCOMPARE(state.content.ExpandPlaceholders("【插入标题】|【随机标题】"), std::string(" |"));
  (void)state.titleList.AppendTitle("北京到上海");
  state.titleList.SelectOnly(0);
  QCOMPARE(state.content.ExpandPlaceholders("【插入标题】|【随机标题】"),
           std::string("北京到上海 |北京到上海 "));
}

void MainWindowTest::placementIsRememberedAcrossStarts() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  testing::SetPlacementFolder(QString::fromStdString(dir.Path()));
  // Above the window's least size: the publishing page's side column sets its height.
  const QRect placed(60, 40, 1100, 800);
  {
    orvanta::testing::Program p(dir);
    QVERIFY(p.Start());
    QVERIFY(p.Window().geometry() != placed);
    p.Window().setGeometry(placed);
    testing::SetNextAnswer(QMessageBox::No);
    QVERIFY(p.Window().close());
  }
  {
    orvanta::testing::Program p(dir);
    QVERIFY(p.Start());
    QCOMPARE(p.Window().geometry(), placed);
    QVERIFY(!p.Window().isMaximized());
    p.Window().showMaximized();
    testing::SetNextAnswer(QMessageBox::No);
    QVERIFY(p.Window().close());
  }
  {
    // Maximised comes back maximised, and un-maximising returns to the place before.
    orvanta::testing::Program p(dir);
    QVERIFY(p.Start());
    QVERIFY(p.Window().isMaximized());
    p.Window().showNormal();
    QTRY_COMPARE(p.Window().geometry(), placed);
  }
  // The demo keeps its own place: the real window's is not its.
  AppState demo;
  demo.demoMode = true;
  MainWindow w(WindowFactsOf(demo));
  QVERIFY(w.geometry() != placed);
  testing::SetPlacementFolder({});
}

void MainWindowTest::placementOffEveryScreenFallsBackToTheDefault() {
  const QSize size(960, 670);
  const QRect primary(0, 0, 1920, 1040);
  const QRect second(1920, 0, 1280, 1000);
  QRect centred(QPoint(), size);
  centred.moveCenter(primary.center());
  struct Case {
    const char* what;
    QRect saved;
    QRect expected;
  } cases[] = {
      {"on the primary screen", QRect(100, 80, 1000, 700), QRect(100, 80, 1000, 700)},
      {"on the second screen", QRect(2000, 50, 1000, 700), QRect(2000, 50, 1000, 700)},
      {"its title bar partly on a screen", QRect(-850, 10, 1000, 700), QRect(-850, 10, 1000, 700)},
      {"only a sliver on a screen", QRect(-960, 10, 1000, 700), centred},
      {"where a removed screen was", QRect(3400, 100, 1000, 700), centred},
      {"its top above every screen", QRect(100, -690, 1000, 700), centred},
      {"nothing saved", QRect(), centred},
  };
  for (const Case& c : cases)
    QVERIFY2(PlacedGeometry(c.saved, size, {primary, second}, primary) == c.expected, c.what);
  // A screen smaller than the window: its top left corner stays on the screen.
  QCOMPARE(
      PlacedGeometry(QRect(5000, 0, 10, 10), size, {QRect(0, 0, 800, 600)}, QRect(0, 0, 800, 600)),
      QRect(QPoint(0, 0), size));

  // Through the real window: a place off every screen opens at the default size, centred.
  TempDir dir;
  testing::SetPlacementFolder(QString::fromStdString(dir.Path()));
  AppState state;
  const QSize defaultSize = MainWindow(WindowFactsOf(state)).size();  // nothing saved yet
  {
    QSettings settings(QString::fromStdString(dir.File("Orvanta.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("MainWindow/geometry"), QRect(40000, 40000, 1200, 800));
  }
  MainWindow w(WindowFactsOf(state));
  testing::SetPlacementFolder({});
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  QCOMPARE(w.size(), defaultSize);
  QVERIFY(screen.contains(w.geometry().topLeft()));
  if (screen.width() >= w.width()) QCOMPARE(w.geometry().center().x(), screen.center().x());
}

// The pages include the embedded browsers: keep their profile out of the real user folders.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "app_mainwindow_test.moc"

// The program as it opens, skin included, at its default size: no caption on any page is cut
// ("每条信息图片数" on the picture page was, beside its two boxes).
void MainWindowTest::everyCaptionShowsWholeAtTheDefaultSize() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  testing::SetPlacementFolder(QString::fromStdString(dir.Path()));
  Q_INIT_RESOURCE(resources);
  QFile skin(QStringLiteral(":/style/orvanta.qss"));
  QVERIFY(skin.open(QIODevice::ReadOnly));
  qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
  {
    orvanta::testing::Program p(dir);
    QVERIFY(p.Start());
    MainWindow& w = p.Window();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.width(), 960);
    QStringList cut;
    for (int header = 1; header <= kPageCount; ++header) {
      w.PressHeaderObject(header);
      QCoreApplication::processEvents();
      for (QLabel* label : w.findChildren<QLabel*>()) {
        // Wrapped captions and the status bar's message part are sized by their text.
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) continue;
        if (label->width() < label->sizeHint().width())
          cut << QStringLiteral("%1 (%2 < %3)")
                     .arg(label->text())
                     .arg(label->width())
                     .arg(label->sizeHint().width());
      }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    testing::SetNextAnswer(QMessageBox::No);
    QVERIFY(w.close());
  }
  qApp->setStyleSheet({});
  testing::SetPlacementFolder({});
}

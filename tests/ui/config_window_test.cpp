// Configurations through the real program: the start-up load fills every page, a save reloads
// to the same state, "是" at closing saves and ends, the configuration manager's two modes, and
// switching configurations over changes that are not saved.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

#include "app/AppState.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "config/ConfigSave.h"
#include "config/ui/ConfigManagerWindow.h"
#include "config/ui/ConfigUi.h"
#include "content/ui/ContentPanel.h"
#include "content/ui/LabelEditor.h"
#include "market/ui/MarketUi.h"
#include "market/ui/PasswordVault.h"
#include "support/RawSql.h"
#include "support/TempDir.h"
#include "support/ui/MemoryVault.h"
#include "ui/program_support.h"

using orvanta::AppState;
using orvanta::ConfigStore;
using orvanta::testing::MemoryVault;
using orvanta::testing::Program;
using orvanta::testing::TempDir;
using namespace orvanta::ui;

namespace {

// Tries the three kinds of box in turn. Null or another kind of widget gives an empty string, so a
// comparison with an empty text would not notice a wrong control. A QPlainTextEdit gives its line
// breaks as "\n", which is why the expected texts of boxes use "\n" while the core's texts are
// compared with "\r\n".
QString Text(QWidget* w) {
  if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->toPlainText();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  return {};
}

// Hands the event straight to the widget's handlers, which have run when this returns. The real
// keyboard focus does not move, so the tests do not depend on the window being active. sendEvent
// takes no ownership, so the event may live on the stack.
void Focus(QWidget* w, QEvent::Type type) {
  QFocusEvent e(type);
  QCoreApplication::sendEvent(w, &e);
}

// A database with the shipped configuration (current) and a second one, "第二", of one title.
bool BuildTwoConfigurations(const TempDir& dir) {
  if (!orvanta::testing::BuildDemoDatabase(dir.Path())) return false;
  ConfigStore store(dir.Path());
  orvanta::TitleList titles;
  (void)titles.AppendTitle("第二配置的标题");
  orvanta::SaveSources sources;
  // Only the address is kept in the sources, so titles has to outlive the save below.
  sources.titles = &titles;
  sources.currentConfigName = "默认配置";
  // The save comes first, and its failure stops the chain. 默认配置 is then marked current explicitly,
  // so the program starts with it whatever the save did to the mark.
  return SaveConfigurationValuesAs(store, "第二", sources).HasValue() &&
         store.MarkCurrentConfig(store.ConfigIdByName("默认配置").Value()).IsOk();
}

// Chooses `name` in the import manager and clicks 载入配置_按钮; whether the manager closed.
bool LoadInManager(Program& p, const QString& name) {
  ConfigManagerWindow m(*p.Config(), ConfigManagerMode::k导入配置, &p.Window());
  m.show();
  if (!orvanta::testing::WaitUntil([&] { return m.ListReady(); }, 20000)) return false;
  auto* list = m.findChild<QTreeWidget*>(QStringLiteral("配置_超级列表框"));
  const auto items = list->findItems(name, Qt::MatchExactly);
  if (items.size() != 1) return false;
  list->setCurrentItem(items.front());
  m.findChild<QPushButton*>(QStringLiteral("载入配置_按钮"))->click();
  return !m.isVisible();
}

}  // namespace

class ConfigWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void startupLoadsTheShippedConfigurationIntoEveryPage();
  void saveReloadsToTheSameState();
  void closingWithYesSavesThenEnds();
  void closingWithoutConfigurationOffersSaveAs();
  void managerImportMode();
  void managerSaveAsMode();
  void changesAreToldAndReloadingTheCurrentOneDropsThem();
  void switchingOverChangesAsksToSaveFirst_data();
  void switchingOverChangesAsksToSaveFirst();
  void aLoadAskedDuringAnotherFollowsItsEnd();
  void aSaveOrALoadEndsARunningRun();
};

void ConfigWindowTest::startupLoadsTheShippedConfigurationIntoEveryPage() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  // Declared after the directory and so destroyed before it: the program has let go of the
  // database when the directory goes. The other tests keep the same order.
  Program p(dir);
  QVERIFY(p.Start());
  MainWindow& w = p.Window();
  QCOMPARE(p.state.titleList.RowCount(), size_t{5});
  QCOMPARE(Text(p.Find<QLabel>("列表总条数_标签")), QStringLiteral("共：5 条"));
  // isVisibleTo asks whether the button or a parent below the window is hidden, so the answer does
  // not depend on the window itself being shown.
  QVERIFY(p.Find<QWidget>("导入标题_按钮")->isVisibleTo(&w));
  // The library and the tree are checked apart, as the core and the page each have to be filled
  // with the two entries.
  QCOMPARE(p.state.content.library.Size(), size_t{2});
  QCOMPARE(p.Find<QTreeWidget>("内容管理_树型框")->topLevelItem(0)->childCount(), 2);
  QVERIFY(p.state.content.library.CurrentContentId() > 0);
  QCOMPARE(Text(p.Find<QWidget>("发布间隔起始_编辑框")), QStringLiteral("20"));
  QCOMPARE(Text(p.Find<QWidget>("发布间隔结束_编辑框")), QStringLiteral("30"));
  // The template carries the sentences as one line split at "。": one sentence a line.
  QVERIFY(Text(p.Find<QWidget>("tab4_1_edit"))
              .startsWith(QStringLiteral("本公司坚持诚信经营，以质量求生存。\n")));
  QVERIFY(p.state.content.sentences.PieceCount() >= 5);
  QCOMPARE(Text(p.Find<QWidget>("标题格式_编辑框")),
           QStringLiteral("从【字符1】火车站到【字符2】【字符3】"));
  QCOMPARE(Text(p.Find<QWidget>("字符2_编辑框")), QStringLiteral("麦当劳\n肯德基\n家乐福"));
  QCOMPARE(p.state.content.labels.Size(), size_t{2});
  QCOMPARE(p.state.imageLibrary.Size(), size_t{5});
  // Four of the five pictures belong to the current group, which tells a count by group from the
  // size of the whole library.
  QCOMPARE(p.state.imageLibrary.ImagesOf(p.state.imageLibrary.CurrentGroup()).size(), size_t{4});
  QCOMPARE(p.state.imageLibrary.Settings().maxpic, std::string("3"));
  QCOMPARE(p.state.publishTypes.Size(), size_t{4});
  QCOMPARE(p.state.publishTypes.Current(), 1);
  QCOMPARE(p.state.publishTypes.Field(1, "发布成功文本"), std::string("恭喜您，信息发布成功"));
  // Field 1 of the status bar names the current configuration and field 2 holds the last message;
  // the other tests read them the same way.
  QCOMPARE(w.StatusText(1), QStringLiteral("当前配置：默认配置"));
  QCOMPARE(w.StatusText(2), QStringLiteral("配置信息加载完毕！"));
  QVERIFY(w.Tabs()->isEnabled());
  QVERIFY(p.state.load.ConfigDataRead.load());
  // The expansion sees what was loaded.
  p.state.titleList.SelectOnly(0);
  // 【插入标题】 stands for the title of the selected row, which is why row 0 is selected first.
  // Comparing only the start leaves the text of the label behind it out of the check.
  QVERIFY(p.state.content.ExpandPlaceholders("【插入标题】【附加标签,售后服务】")
              .starts_with("304不锈钢保温杯"));
}

// Three programs run one after another over the same directory. Each of the first two ends with
// its block, so all that the next one knows has gone through the database.
void ConfigWindowTest::saveReloadsToTheSameState() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  std::vector<std::string> firstSave;
  {
    // The shipped configuration saved as loaded, then changed everywhere and saved again.
    Program p(dir);
    QVERIFY(p.Start());
    QVERIFY(p.SaveByButton());
    QCOMPARE(p.Window().StatusText(2), QStringLiteral("保存配置成功！"));
    QVERIFY(!p.state.SaveInProgress.load());
    QVERIFY(p.Window().Tabs()->isEnabled());
    // The reference is a text that the program wrote itself, not the shipped one, so the next run
    // compares two saves of the same writer.
    firstSave = p.StoredValues("默认配置");
  }
  {
    // Loading that save and saving again writes the same texts: nothing drifts.
    Program p(dir);
    QVERIFY(p.Start());
    QVERIFY(p.SaveByButton());
    // A plain == inside QVERIFY: a failure tells that some stored value differs, not which one.
    QVERIFY(p.StoredValues("默认配置") == firstSave);

    // Every part of this text means something in markup or in an escape. Decoded once too often,
    // "&nbsp;" would come back as a space and "%3D" as "="; unescaped, "</data>" could end the
    // stored element early. Only the exact text passes after the reload.
    const std::string hostile = "a<b>=\"c\"&nbsp;%3D'd'</data>";
    (void)p.state.titleList.AppendTitle("新标题" + hostile);
    QVERIFY(p.state.titleList.SetStatus(0, "发布失败[原因]:<html>"));
    p.Find<QLineEdit>("发布间隔起始_编辑框")->setText(QStringLiteral("30"));
    p.Find<QLineEdit>("发布间隔结束_编辑框")->setText(QStringLiteral("60"));
    p.Find<QPlainTextEdit>("字符3_编辑框")->setPlainText(QString::fromStdString(hostile));
    p.Find<QLineEdit>("添加人_编辑框")->setText(QString::fromStdString(hostile));
    p.Find<QPlainTextEdit>("描述内容_编辑框")->setPlainText(QString::fromStdString(hostile));
    (void)p.Window().findChild<LabelEditor*>()->AddLabel("新标签", hostile);
    // Typed with an empty line between the two paragraphs and no line break at the end; see the
    // form it has after the reload below.
    p.Find<QPlainTextEdit>("tab4_2_edit")->setPlainText(QStringLiteral("段一\n\n段二"));
    // Account and password go in as one string parted by a comma; the end of this test looks for
    // each of them in the stored value.
    p.state.market.login.SetAccountCredentials("seller,secret");
    QVERIFY(p.SaveByButton());
  }
  Program p(dir);
  QVERIFY(p.Start());
  const QString hostile = QStringLiteral("a<b>=\"c\"&nbsp;%3D'd'</data>");
  // Five shipped titles and the added one make six, so the added one is at index 5.
  QCOMPARE(p.state.titleList.RowCount(), size_t{6});
  QCOMPARE(p.state.titleList.Title(5), "新标题" + hostile.toStdString());
  QCOMPARE(p.state.titleList.Row(0)->status, std::string("发布失败[原因]:<html>"));
  QCOMPARE(Text(p.Find<QWidget>("发布间隔起始_编辑框")), QStringLiteral("30"));
  QCOMPARE(Text(p.Find<QWidget>("发布间隔结束_编辑框")), QStringLiteral("60"));
  QCOMPARE(Text(p.Find<QWidget>("字符3_编辑框")), hostile);
  QCOMPARE(Text(p.Find<QWidget>("添加人_编辑框")), hostile);
  // The description edited in the editor was current, so it is current again.
  QCOMPARE(Text(p.Find<QWidget>("描述内容_编辑框")), hostile);
  QCOMPARE(p.state.content.labels.FindByName("新标签")->标签内容, hostile.toStdString());
  // The pool is not equal to what was typed: each of the three lines, the empty one included, now
  // ends with CR LF, so "段一\n\n段二" gains a break at its end.
  QCOMPARE(p.state.content.paragraphs.Text(), std::string("段一\r\n\r\n段二\r\n"));
  // The account is remembered; the password is not in the database.
  std::string panel = p.state.configStore->EffectiveValue("默认配置", "登录面板参数").Value();
  QVERIFY(panel.find("seller") != std::string::npos);
  QVERIFY(panel.find("secret") == std::string::npos);
}

void ConfigWindowTest::closingWithYesSavesThenEnds() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  Program p(dir);
  QVERIFY(p.Start());
  (void)p.state.titleList.AppendTitle("关闭前加的标题");
  // Created before close(), because the signal may already come during that call and a later spy
  // would miss it.
  QSignalSpy ended(&p.Window(), &MainWindow::closeAccepted);
  // The question is asked inside close(), so the answer has to be ready before it.
  orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
  p.Window().close();
  QVERIFY(orvanta::ui::testing::TakeShownTexts().contains(QStringLiteral("是否保存配置信息？")));
  // The window stays, locked, until the save has written; then the program ends.
  QVERIFY(p.state.SaveInProgress.load() || ended.count() == 1);
  // wait() sees only signals that arrive after it starts. If the save has already ended, waiting
  // would run into the 20 seconds, so the count is looked at first.
  QVERIFY(ended.count() == 1 || ended.wait(20000));
  QVERIFY(!p.state.SaveInProgress.load());
  // Read from the store and not from the title list, which would hold the title even if nothing
  // had been written.
  QVERIFY(p.state.configStore->EffectiveValue("默认配置", "标题列表框")
              .Value()
              .find("关闭前加的标题") != std::string::npos);
}

void ConfigWindowTest::closingWithoutConfigurationOffersSaveAs() {
  // The close asks as always; 是 opens the manager in save-as mode. Only a save that has
  // written, or 否, lets the program end: Esc at the manager and 取消 keep it open, unsaved
  // changes and all.
  struct Case {
    const char* what;
    QMessageBox::StandardButton answer;
    const char* name;  // typed and saved in the manager; null: Esc at the manager
    bool ends;
  } cases[] = {
      {"是, a new name", QMessageBox::Yes, "关闭时保存", true},
      {"是, a taken name", QMessageBox::Yes, "默认配置", false},
      {"是, Esc at the manager", QMessageBox::Yes, nullptr, false},
      {"否", QMessageBox::No, nullptr, true},
      {"取消", QMessageBox::Cancel, nullptr, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
    QVERIFY(
        orvanta::testing::ExecuteSql(dir.File("dat.db"), "update 配置名称表 set 是否当前配置 = 0"));
    Program p(dir);
    QVERIFY(p.Start());
    QCOMPARE(p.Window().StatusText(1), QStringLiteral("当前配置：* 未保存"));
    (void)p.state.titleList.AppendTitle("未保存的标题");
    QSignalSpy ended(&p.Window(), &MainWindow::closeAccepted);
    QSignalSpy saved(p.Config(), &ConfigUi::saveFinished);
    QString caption;
    QTimer::singleShot(0, [&] {
      auto* manager = qobject_cast<ConfigManagerWindow*>(QApplication::activeModalWidget());
      if (!manager) return;
      caption = manager->windowTitle();
      if (!c.name) {
        QTest::keyClick(manager, Qt::Key_Escape);
        return;
      }
      auto* name = manager->findChild<QLineEdit*>(QStringLiteral("配置名_编辑框"));
      Focus(name, QEvent::FocusIn);
      name->setText(QString::fromUtf8(c.name));
      manager->findChild<QPushButton*>(QStringLiteral("保存配置_按钮"))->click();
    });
    orvanta::ui::testing::TakeShownTexts();
    orvanta::ui::testing::SetNextAnswer(c.answer);
    p.Window().close();
    QVERIFY2(orvanta::ui::testing::TakeShownTexts().contains(QStringLiteral("是否保存配置信息？")),
             c.what);
    QVERIFY2(caption == (c.answer == QMessageBox::Yes ? QStringLiteral("配置另存为：") : QString()),
             c.what);
    if (c.name) QVERIFY2(saved.count() == 1 || saved.wait(20000), c.what);
    QVERIFY2(ended.count() == (c.ends ? 1 : 0), c.what);
    QVERIFY2(!p.state.SaveInProgress.load(), c.what);
    ConfigStore& store = *p.state.configStore;
    if (c.ends && c.name) {
      int id = store.ConfigIdByName(c.name).ValueOr(0);
      QVERIFY2(id > 0 && store.CurrentConfigId().ValueOr(0) == id, c.what);
      QVERIFY2(store.EffectiveValue(c.name, "标题列表框").Value().find("未保存的标题") !=
                   std::string::npos,
               c.what);
    } else {
      QVERIFY2(store.ListConfigs()->size() == 1, c.what);
    }
    if (!c.ends) {
      // Nothing lost: the program runs on, unlocked, with what the seller had.
      if (c.name)
        QCOMPARE(p.Window().StatusText(2), QStringLiteral("保存配置失败，配置名可能重复！"));
      QVERIFY2(p.Window().isVisible() && !p.Window().Ending(), c.what);
      QVERIFY(p.Window().Tabs()->isEnabled());
      QCOMPARE(p.state.CurrentConfigName(), std::string());
      QCOMPARE(p.state.titleList.Title(p.state.titleList.RowCount() - 1),
               std::string("未保存的标题"));
    }
  }
}

void ConfigWindowTest::managerImportMode() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  {
    // Three configurations, the second current.
    ConfigStore store(dir.Path());
    orvanta::SaveSources none;
    none.currentConfigName = "默认配置";
    QVERIFY(SaveConfigurationValuesAs(store, "第二", none).HasValue());
    QVERIFY(SaveConfigurationValuesAs(store, "第三", none).HasValue());
    QVERIFY(store.MarkCurrentConfig(store.ConfigIdByName("第二").Value()));
  }
  Program p(dir);
  QVERIFY(p.Start());
  QCOMPARE(p.state.CurrentConfigName(), std::string("第二"));
  ConfigManagerWindow m(*p.Config(), ConfigManagerMode::k导入配置, &p.Window());
  m.show();
  QCOMPARE(m.windowTitle(), QStringLiteral("导入配置："));
  QCOMPARE(m.size(), QSize(380, 262));
  for (const char* hidden : {"保存配置_按钮", "配置名_标签", "配置名_编辑框"})
    QVERIFY2(!m.findChild<QWidget*>(QString::fromUtf8(hidden))->isVisible(), hidden);
  auto* list = m.findChild<QTreeWidget*>(QStringLiteral("配置_超级列表框"));
  // Read on a worker: the list says so until it arrives.
  QCOMPARE(list->topLevelItemCount(), 1);
  QCOMPARE(list->topLevelItem(0)->text(0), QString::fromUtf8(ConfigManagerWindow::kReadingText));
  QTRY_VERIFY(m.ListReady());
  QCOMPARE(list->topLevelItemCount(), 3);
  QStringList marks;
  for (int i = 0; i < 3; ++i) marks << list->topLevelItem(i)->text(1);
  QCOMPARE(marks, (QStringList{"×", "√", "×"}));

  // The current one cannot be deleted, and the seller is told why.
  orvanta::ui::testing::TakeShownTexts();
  list->setCurrentItem(list->topLevelItem(1));
  m.DeleteSelected();
  QVERIFY(m.isVisible());
  QCOMPARE(list->topLevelItemCount(), 3);
  QCOMPARE(orvanta::ui::testing::TakeShownTexts(),
           QStringList{QStringLiteral("“第二”是当前正在使用的配置，不能删除！")});

  // Another one asks first; "否" keeps it.
  list->setCurrentItem(list->topLevelItem(0));
  orvanta::ui::testing::SetNextAnswer(QMessageBox::No);
  m.findChild<QPushButton*>(QStringLiteral("删除配置_按钮"))->click();
  QCOMPARE(orvanta::ui::testing::TakeShownTexts(),
           QStringList{QStringLiteral("确定要删除配置“默认配置”吗？删除后无法恢复。")});
  QCOMPARE(list->topLevelItemCount(), 3);
  QVERIFY(p.state.configStore->ConfigIdByName("默认配置").HasValue());

  // "是" removes its row and its values at once.
  list->setCurrentItem(list->topLevelItem(0));
  orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
  m.findChild<QPushButton*>(QStringLiteral("删除配置_按钮"))->click();
  QTRY_VERIFY(m.ListReady() && list->topLevelItemCount() == 2);
  QVERIFY(p.state.configStore->ConfigIdByName("默认配置").IsMissing());
  QCOMPARE(orvanta::testing::QueryNumber(p.state.configStore->DatabasePath(),
                                         "select count(*) from 配置项目表 where 配置_fk_id = 1"),
           std::int64_t{0});

  // A double click on a "×" row loads it and closes the window.
  QTreeWidgetItem* third = list->topLevelItem(1);
  QCOMPARE(third->text(0), QStringLiteral("第三"));
  list->setCurrentItem(third);
  emit list->itemDoubleClicked(third, 0);
  QVERIFY(!m.isVisible());
  QTRY_VERIFY(!p.TitleLoading());
  QCOMPARE(p.state.CurrentConfigName(), std::string("第三"));
  QCOMPARE(p.state.configStore->CurrentConfigId().Value(),
           p.state.configStore->ConfigIdByName("第三").Value());
  QCOMPARE(p.Window().StatusText(1), QStringLiteral("当前配置：第三"));
  QTRY_VERIFY(p.Window().Tabs()->isEnabled());
}

void ConfigWindowTest::managerSaveAsMode() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  Program p(dir);
  QVERIFY(p.Start());
  ConfigManagerWindow m(*p.Config(), ConfigManagerMode::k保存配置, &p.Window());
  m.show();
  QCOMPARE(m.windowTitle(), QStringLiteral("配置另存为："));
  QVERIFY(!m.findChild<QWidget*>(QStringLiteral("删除配置_按钮"))->isVisible());
  QVERIFY(!m.findChild<QWidget*>(QStringLiteral("载入配置_按钮"))->isVisible());
  auto* save = m.findChild<QPushButton*>(QStringLiteral("保存配置_按钮"));
  QCOMPARE(save->geometry(), QRect(287, 201, 80, 27));
  auto* name = m.findChild<QLineEdit*>(QStringLiteral("配置名_编辑框"));
  // The hint is ordinary text in grey, not a placeholder of the line edit. The focus handling has
  // to remove it and put it back, which the steps below go through.
  QCOMPARE(name->text(), QStringLiteral("请输入配置名..."));
  QVERIFY(name->styleSheet().contains(QStringLiteral("192, 192, 192")));

  // Untouched name box: nothing happens, the window stays.
  save->click();
  QVERIFY(m.isVisible());
  // A hint taken for a name would have been saved as a second configuration.
  QCOMPARE(p.state.configStore->ListConfigs()->size(), size_t{1});

  // A typed name is gone after the box loses and regains the focus.
  Focus(name, QEvent::FocusIn);
  QCOMPARE(name->text(), QString());
  QVERIFY(name->styleSheet().contains(QStringLiteral("black")));
  name->setText(QStringLiteral("草稿"));
  // Losing the focus leaves a typed text alone, while gaining it empties the box whatever it
  // holds. Leaving it empty brings the hint back.
  Focus(name, QEvent::FocusOut);
  QCOMPARE(name->text(), QStringLiteral("草稿"));
  Focus(name, QEvent::FocusIn);
  QCOMPARE(name->text(), QString());
  Focus(name, QEvent::FocusOut);
  QCOMPARE(name->text(), QStringLiteral("请输入配置名..."));

  // A name: the window closes, the save runs and the new configuration is current. The account
  // typed this session goes into the copy, and its remembered password follows it there.
  auto vault = std::make_shared<MemoryVault>();
  // The key contains the configuration's name, so the copy needs an entry of its own. Only the one
  // of 默认配置 exists before the save.
  vault->entries[PasswordKey(QStringLiteral("默认配置"), QStringLiteral("seller01"))] = "pw'1";
  // The panel and the test share the vault, so the entries can be read here after the save has
  // written them.
  p.startup->Parts().market->SetPasswordVault(vault);
  p.state.market.login.SetAccountCredentials("seller01,pw'1");
  Focus(name, QEvent::FocusIn);
  // The apostrophe would end a quoted string if the name were put into SQL as it is; the password
  // has one for the same kind of check.
  name->setText(QStringLiteral("夏季'促销"));
  QSignalSpy saved(p.Config(), &ConfigUi::saveFinished);
  save->click();
  QVERIFY(!m.isVisible());
  // No look at the count first: this relies on the save ending through the event loop after
  // click() has returned. A signal sent during the click would be missed here.
  QVERIFY(saved.wait(20000));
  // The first argument of saveFinished tells whether the save was written.
  QVERIFY(saved.at(0).at(0).toBool());
  QCOMPARE(p.state.CurrentConfigName(), std::string("夏季'促销"));
  QCOMPARE(p.Window().StatusText(1), QStringLiteral("当前配置：夏季'促销"));
  QCOMPARE(p.state.configStore->CurrentConfigId().Value(),
           p.state.configStore->ConfigIdByName("夏季'促销").Value());
  // Indexing the map creates an empty entry when the key is missing, so a password that was not
  // carried over shows as a difference.
  QCOMPARE(vault->entries[PasswordKey(QStringLiteral("夏季'促销"), QStringLiteral("seller01"))],
           QStringLiteral("pw'1"));

  // The same name again fails after the window closed; the current configuration stays.
  ConfigManagerWindow again(*p.Config(), ConfigManagerMode::k保存配置, &p.Window());
  auto* name2 = again.findChild<QLineEdit*>(QStringLiteral("配置名_编辑框"));
  Focus(name2, QEvent::FocusIn);
  name2->setText(QStringLiteral("默认配置"));
  QSignalSpy failed(p.Config(), &ConfigUi::saveFinished);
  // Called directly on a window that was not shown; the name has been entered through the focus
  // step, as a user would do it.
  again.SaveAs();
  QVERIFY(failed.wait(20000));
  QVERIFY(!failed.at(0).at(0).toBool());
  QCOMPARE(p.Window().StatusText(2), QStringLiteral("保存配置失败，配置名可能重复！"));
  QCOMPARE(p.state.CurrentConfigName(), std::string("夏季'促销"));
  QVERIFY(p.Window().Tabs()->isEnabled());
}

void ConfigWindowTest::changesAreToldAndReloadingTheCurrentOneDropsThem() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  Program p(dir);
  QVERIFY(p.Start());
  AppState& s = p.state;
  // Sets the text as UTF-8 in whichever of the two kinds of box the name belongs to. Another kind
  // of widget would stay unchanged, and its case would fail at the check for changes.
  auto edit = [&](const char* name, const char* text) {
    QWidget* w = p.Find<QWidget>(name);
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(QString::fromUtf8(text));
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
      plain->setPlainText(QString::fromUtf8(text));
  };
  // Both texts are read right after the start, before any case changes them, as the values to
  // which a reload must return.
  const QString description = Text(p.Find<QWidget>("描述内容_编辑框"));
  const QString adder = Text(p.Find<QWidget>("添加人_编辑框"));
  struct Case {
    const char* what;
    std::function<void()> change;
    // Where this is false, undone is null. The loop therefore leaves such a case before it reaches
    // the call.
    bool changes;
    std::function<bool()> undone;  // after the reload
  } cases[] = {
      {"title added", [&] { (void)s.titleList.AppendTitle("新标题"); }, true,
       [&] { return s.titleList.RowCount() == 5; }},
      {"a run's result written", [&] { (void)s.titleList.SetStatus(0, "发布成功"); }, true,
       [&] { return s.titleList.Row(0)->status.empty(); }},
      {"description typed", [&] { edit("描述内容_编辑框", "改过的描述"); }, true,
       [&] { return Text(p.Find<QWidget>("描述内容_编辑框")) == description; }},
      {"label added", [&] { (void)p.Window().findChild<LabelEditor*>()->AddLabel("新", "标签"); },
       true, [&] { return s.content.labels.Size() == 2; }},
      {"interval typed", [&] { edit("发布间隔起始_编辑框", "25"); }, true,
       [&] { return Text(p.Find<QWidget>("发布间隔起始_编辑框")) == QStringLiteral("20"); }},
      {"parameter page input typed", [&] { edit("添加人_编辑框", "新的人"); }, true,
       [&] { return Text(p.Find<QWidget>("添加人_编辑框")) == adder; }},
      {"sentences typed", [&] { edit("tab4_1_edit", "一句。"); }, true,
       [&] { return s.content.sentences.PieceCount() >= 5; }},
      {"picture added", [&] { (void)s.imageLibrary.AddImage(s.imageLibrary.CurrentGroup(), "a"); },
       true, [&] { return s.imageLibrary.Size() == 5; }},
      // Looking around is no change.
      {"rows selected", [&] { s.titleList.SetRangeSelected(0, 2, true); }, false, nullptr},
      {"another description shown",
       [&] { p.Window().findChild<ContentPanel*>()->SelectTreeIndex(2); }, false, nullptr},
  };
  // Filling the pages at the start sets the same controls that a user edits; it must not count as
  // a change.
  QVERIFY(!p.Config()->HasUnsavedChanges());
  // Saved once, the configuration holds every input (the shipped one has none of the
  // parameter page's), so a reload can bring each back.
  QVERIFY(p.SaveByButton());
  QVERIFY(!p.Config()->HasUnsavedChanges());
  // Each change is undone by a reload before the next case begins, so every case starts from the
  // stored state. The two without a change come last and need no reload.
  for (const Case& c : cases) {
    c.change();
    QVERIFY2(p.Config()->HasUnsavedChanges() == c.changes, c.what);
    if (!c.changes) continue;
    // Loading the current configuration again asks, then brings back what it stored.
    orvanta::ui::testing::TakeShownTexts();
    orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
    QVERIFY2(LoadInManager(p, QStringLiteral("默认配置")), c.what);
    QVERIFY2(orvanta::ui::testing::TakeShownTexts() ==
                 QStringList{QStringLiteral("重新载入将放弃当前配置未保存的修改，是否继续？")},
             c.what);
    // The reload goes on after the manager has closed. Both the end of the loading and the
    // unlocking are awaited, as undone would otherwise read half-filled pages.
    QTRY_VERIFY2(!p.TitleLoading() && p.Window().Tabs()->isEnabled(), c.what);
    QVERIFY2(c.undone(), c.what);
    QVERIFY2(!p.Config()->HasUnsavedChanges(), c.what);
    QCOMPARE(p.Window().StatusText(2), QStringLiteral("配置信息加载完毕！"));
  }
  // 否 to the reload question keeps the changes and the manager open; a save makes them stored.
  (void)s.titleList.AppendTitle("留下的标题");
  orvanta::ui::testing::SetNextAnswer(QMessageBox::No);
  // False here means that the manager stayed open after 否.
  QVERIFY(!LoadInManager(p, QStringLiteral("默认配置")));
  QCOMPARE(s.titleList.RowCount(), size_t{6});
  QVERIFY(p.SaveByButton());
  QVERIFY(!p.Config()->HasUnsavedChanges());
  // Without changes the current configuration reloads without a question.
  orvanta::ui::testing::TakeShownTexts();
  QVERIFY(LoadInManager(p, QStringLiteral("默认配置")));
  QVERIFY(orvanta::ui::testing::TakeShownTexts().isEmpty());
  QTRY_VERIFY(!p.TitleLoading());
  // Five shipped titles and the saved one: this time the reload brings the added title back
  // instead of dropping it.
  QCOMPARE(s.titleList.RowCount(), size_t{6});
}

// One row for each answer to the question. The values follow the order of the columns, and the
// test fetches them by name with the same types. The answer travels as an int and is cast back to
// the button there.
void ConfigWindowTest::switchingOverChangesAsksToSaveFirst_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<QString>("loaded");
  QTest::addColumn<bool>("stored");  // the changed title is in 默认配置 afterwards
  QTest::newRow("是: saved, then loaded") << int(QMessageBox::Yes) << true << "第二" << true;
  QTest::newRow("否: loaded unsaved") << int(QMessageBox::No) << true << "第二" << false;
  QTest::newRow("取消: nothing") << int(QMessageBox::Cancel) << false << "默认配置" << false;
}

void ConfigWindowTest::switchingOverChangesAsksToSaveFirst() {
  QFETCH(int, answer);
  QFETCH(bool, closes);
  QFETCH(QString, loaded);
  QFETCH(bool, stored);
  TempDir dir;
  QVERIFY(BuildTwoConfigurations(dir));
  Program p(dir);
  QVERIFY(p.Start());
  (void)p.state.titleList.AppendTitle("切换前加的标题");
  orvanta::ui::testing::TakeShownTexts();
  orvanta::ui::testing::SetNextAnswer(static_cast<QMessageBox::StandardButton>(answer));
  // 是 and 否 close the manager, 取消 leaves it open; LoadInManager returns just that.
  QCOMPARE(LoadInManager(p, QStringLiteral("第二")), closes);
  QCOMPARE(orvanta::ui::testing::TakeShownTexts(),
           QStringList{QStringLiteral("是否先保存当前配置？")});
  // With 是 a save and a load follow one another, so both have to be over in the same check before
  // anything is compared.
  QTRY_VERIFY(!p.state.SaveInProgress.load() && !p.TitleLoading());
  QTRY_VERIFY(p.Window().Tabs()->isEnabled());
  QCOMPARE(QString::fromStdString(p.state.CurrentConfigName()), loaded);
  QCOMPARE(p.Window().StatusText(1), QStringLiteral("当前配置：") + loaded);
  // Asks for 默认配置 by name, whichever configuration is loaded now, so the three answers can be
  // judged by the same value.
  const bool inDatabase = p.state.configStore->EffectiveValue("默认配置", "标题列表框")
                              .Value()
                              .find("切换前加的标题") != std::string::npos;
  QCOMPARE(inDatabase, stored);
  if (loaded == QStringLiteral("第二")) {
    // 第二 was built with one title. Any other count would mean that the titles of the two
    // configurations were mixed.
    QCOMPARE(p.state.titleList.RowCount(), size_t{1});
    QVERIFY(!p.Config()->HasUnsavedChanges());
  } else {
    // Nothing was loaded or saved: the five shipped titles and the added one are there and still
    // count as unsaved.
    QCOMPARE(p.state.titleList.RowCount(), size_t{6});
    QVERIFY(p.Config()->HasUnsavedChanges());
  }
}

// A load asked for while another one's worker is still at work: the first worker stops before it
// touches the list (no count of its rows shows), only the second one's titles arrive, and both
// end once (unlock, status).
void ConfigWindowTest::aLoadAskedDuringAnotherFollowsItsEnd() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  {
    ConfigStore store(dir.Path());
    // Two titles against the five of 默认配置, so the counts tell which load filled the list.
    orvanta::TitleList titles;
    titles.AppendTitle("第二的标题一");
    titles.AppendTitle("第二的标题二");
    orvanta::SaveSources sources;
    sources.titles = &titles;
    sources.currentConfigName = "默认配置";
    QVERIFY(SaveConfigurationValuesAs(store, "第二", sources).HasValue());
  }
  Program p(dir);
  QVERIFY(p.Start());
  const int first = p.state.configStore->ConfigIdByName("默认配置").Value();
  const int second = p.state.configStore->ConfigIdByName("第二").Value();
  // Both spies start after the program has loaded, so the signals of the start-up load are not
  // among those counted.
  QSignalSpy finished(p.Config(), &ConfigUi::titleLoadFinished);
  QSignalSpy captions(p.Config(), &ConfigUi::titleCountCaptionChanged);
  // A publication in flight holds each load's worker before it touches the list.
  p.state.publicationsInFlight.Begin();
  p.Config()->LoadConfiguration(first);
  // Asked while the first worker is held by the publication begun above, which makes the overlap
  // certain and not a matter of timing.
  p.Config()->LoadConfiguration(second);
  QVERIFY(p.TitleLoading());
  QVERIFY(!p.Window().Tabs()->isEnabled());
  // Releases the waiting work; without it the wait below would time out.
  p.state.publicationsInFlight.End();
  QTRY_VERIFY(!p.TitleLoading());
  QTRY_VERIFY(p.Window().Tabs()->isEnabled());
  // Two loads were asked for and one end is told, as the first load was given up.
  QCOMPARE(finished.count(), 1);
  QStringList shown;
  for (const QList<QVariant>& caption : captions) shown << caption.at(0).toString();
  // Had the first worker reached the list, a caption with its own count would stand before these
  // two. The progress is told at 2 of 2, then comes the total.
  QCOMPARE(shown, (QStringList{QStringLiteral("正在载入第：2 条"), QStringLiteral("共：2 条")}));
  QCOMPARE(p.state.titleList.RowCount(), size_t{2});
  QCOMPARE(p.state.titleList.Title(0), std::string("第二的标题一"));
  QCOMPARE(p.state.CurrentConfigName(), std::string("第二"));
  QCOMPARE(p.Window().StatusText(2), QStringLiteral("配置信息加载完毕！"));
}

// The configuration side ends a running run before it stores or replaces the lists: a save
// would otherwise write rows a publication is still changing, a load replace them under it.
void ConfigWindowTest::aSaveOrALoadEndsARunningRun() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  Program p(dir);
  // Nothing in this test may reach the network: every connection goes to a closed local port.
  p.state.endpoints.ConnectToOverride = "127.0.0.1:1";
  QVERIFY(p.Start());
  p.state.market.login.SetLoginConfirmed(true);
  p.state.sessionCookie.Set("cookie2=x");
  const std::pair<const char*, std::function<bool()>> cases[] = {
      {"save", [&p] { return p.Config()->StartSave(false); }},
      {"load", [&p] { p.Config()->LoadConfiguration(); return true; }},
  };
  for (const auto& [what, act] : cases) {
    p.Find<QPushButton>("发布信息_按钮")->click();
    QVERIFY2(p.state.PublishRunActive.load(), what);
    QVERIFY2(act(), what);
    QVERIFY2(!p.state.PublishRunActive.load(), what);
    QTRY_VERIFY2(p.Config()->LoadSettled() && !p.state.SaveInProgress.load() &&
                     p.Window().Tabs()->isEnabled(),
                 what);
  }
}

// The pages include the embedded browsers: keep their profile out of the real user folders.
int main(int argc, char** argv) {
  // Set before the application exists, so that no path has been looked up by the time the pages
  // are built. This is also why the file has its own main instead of QTEST_MAIN.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  ConfigWindowTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "config_window_test.moc"

// The content page (description tree, editor, insert buttons, label-name panel, choice box) and
// the "段落设置" page (source tabs, pools, label editor), driven through their controls.
#include <QStandardPaths>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "app/AppState.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "shell/EditHelpers.h"
#include "app/Pages.h"
#include "content/ui/ContentPanel.h"
#include "content/ui/LabelEditor.h"
#include "content/ui/SourcesPanel.h"
#include "support/ui/UiSupport.h"

using orvanta::AppState;
using orvanta::ContentChoiceMode;
using namespace orvanta::ui;

namespace {

using orvanta::testing::UrlCatcher;

}  // namespace

// Drives the two pages through their real controls and checks each effect twice: in what the
// widgets show and in what state->content holds. Qt Test runs the private slots in the order
// declared, with init() before and cleanup() after each one, so a test starts from a new AppState
// and window and can rely on nothing an earlier test created. Controls are fetched by name through
// Find(), and message boxes are answered in advance through the testing helpers.
class ContentPageTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void newEntriesUpToFifteen();
  void editsFollowTheShownEntry();
  void deletingRightAfterTypingLosesTheText();
  void leavingThePageThroughTheHeaderStoresTheEditor();
  void checkBoxesRenamingAndMenus();
  void choiceBoxSetsTheModeAndExplainsIt();
  void insertButtonsAndLabelPanel();
  void insertKeepsTheClipboard();
  void onlineEditorOpensTheConfiguredAddress();
  void sourcePagesSwitch();
  void poolsReachTheCore();
  void labelEditorCreatesSavesAndDeletes();
  void aLabelWithoutANameKeepsWhatWasTyped();
  void aChosenLabelIsTheOneSaved();
  void loadApiRebuildsTheTree();
  void editHelpersOnEveryKindOfBox();

 private:
  // Looks a control up by its name and type below the current window. Callable only between init()
  // and cleanup(), and the pointer it returns dies with that window.
  template <class T>
  T* Find(const char* name) {
    return orvanta::testing::RequireChild<T>(*window, name);
  }
  // The fixed top item of the tree; the description entries are its children, so Root()->child(0)
  // is the first entry. Looked up again on each call, so no pointer outlives a rebuilt tree.
  QTreeWidgetItem* Root() { return Find<QTreeWidget>("内容管理_树型框")->topLevelItem(0); }
  // Runs a menu's action by its position without opening the menu. For "新建内容" position 0 makes a
  // web entry and 1 a text entry; reordering the menu would silently change what the tests create.
  void TriggerMenu(const char* menu, int action) {
    Find<QMenu>(menu)->actions().at(action)->trigger();
  }
  // Returns the editor's text with plain \n line breaks, whereas the library holds \r\n;
  // comparisons with stored text have to allow for that.
  QString Editor() { return Find<QPlainTextEdit>("描述内容_编辑框")->toPlainText(); }
  // Replaces the whole text at once. The editor reports a text change just as for typing, but no
  // key events are sent and the caret goes back to the start.
  void Type(const QString& text) { Find<QPlainTextEdit>("描述内容_编辑框")->setPlainText(text); }

  // Declared before the window because members are destroyed in reverse order: the window, whose
  // pages work on this state, has to go first.
  std::unique_ptr<AppState> state;
  std::unique_ptr<MainWindow> window;
  // Both panels belong to the window. They are found again in init() and must not be used after
  // cleanup(), when they dangle until the next test.
  ContentPanel* panel = nullptr;
  SourcesPanel* sources = nullptr;
};

void ContentPageTest::init() {
  // The state comes first, since both the window's constructor argument and PopulatePages() are
  // built from it. The panels can be searched for only once PopulatePages() has run.
  state = std::make_unique<AppState>();
  window = std::make_unique<MainWindow>(WindowFactsOf(*state));
  PopulatePages(*window, *state);
  panel = window->findChild<ContentPanel*>();
  sources = window->findChild<SourcesPanel*>();
  // findChild() gives null when nothing matches. A failure here makes Qt Test skip the test
  // function, so the tests use both pointers unchecked.
  QVERIFY(panel && sources);
  // Keeps message boxes from waiting for a click; their texts are recorded instead. Taking the
  // texts right after drops what was recorded so far, so a test reads only its own messages.
  orvanta::ui::testing::SuppressMessages(true);
  (void)orvanta::ui::testing::TakeShownTexts();
}

void ContentPageTest::cleanup() {
  // Same order as the members' destruction: the window goes while the state it refers to still
  // exists.
  window.reset();
  state.reset();
}

void ContentPageTest::newEntriesUpToFifteen() {
  auto* tree = Find<QTreeWidget>("内容管理_树型框");
  QCOMPARE(tree->topLevelItemCount(), 1);
  QCOMPARE(Root()->text(0), QStringLiteral("内容管理"));

  TriggerMenu("新建内容", 0);
  QCOMPARE(Root()->childCount(), 1);
  QTreeWidgetItem* html = Root()->child(0);
  QCOMPARE(html->text(0), QStringLiteral("新网页内容"));
  // Creating an entry also makes it current, so the editor and the library's current ID follow
  // without a further selection.
  QCOMPARE(tree->currentItem(), html);
  QCOMPARE(Editor(), QStringLiteral("新网页内容"));
  // Each entry's item carries its library ID under Qt::UserRole. That number, not the row or the
  // name, ties the tree to the library.
  int id = html->data(0, Qt::UserRole).toInt();
  QCOMPARE(state->content.library.CurrentContentId(), id);
  QCOMPARE(state->content.library.Find(id)->model, std::string("html"));

  TriggerMenu("新建内容", 1);
  QCOMPARE(Root()->child(1)->text(0), QStringLiteral("新文本内容"));
  QCOMPARE(Editor(), QStringLiteral("新文本内容,提示：一般只能是纯文本内容，不可带有HTML标记！"));
  // Two entries exist already, so i = 2 to 14 adds thirteen more and reaches exactly 15,
  // alternating web and text. The empty status line below shows that the fifteenth is still
  // accepted without complaint.
  for (int i = 2; i < 15; ++i) TriggerMenu("新建内容", i % 2);
  QCOMPARE(Root()->childCount(), 15);
  QCOMPARE(window->StatusText(2), QString());

  // The limit counts both kinds together, so either action has to be refused. Tree and library are
  // both counted: an item added to only one of them would leave the two out of step.
  for (int action : {0, 1}) {
    TriggerMenu("新建内容", action);
    QCOMPARE(Root()->childCount(), 15);
    QCOMPARE(state->content.library.Size(), size_t(15));
    QCOMPARE(window->StatusText(2), QStringLiteral("最多建立15个内容！"));
  }
}

void ContentPageTest::editsFollowTheShownEntry() {
  auto* tree = Find<QTreeWidget>("内容管理_树型框");
  TriggerMenu("新建内容", 0);
  TriggerMenu("新建内容", 0);
  QTreeWidgetItem* a = Root()->child(0);
  QTreeWidgetItem* b = Root()->child(1);
  // The entry created last is the current one, so the first has to be chosen before typing. Both
  // start with the same default text; b still showing it proves that the typing went to a alone.
  tree->setCurrentItem(a);
  Type(QStringLiteral("A 改过\n第二行"));
  tree->setCurrentItem(b);
  QCOMPARE(Editor(), QStringLiteral("新网页内容"));
  tree->setCurrentItem(a);
  QCOMPARE(Editor(), QStringLiteral("A 改过\n第二行"));
  // Stored with CR LF line breaks.
  int ida = a->data(0, Qt::UserRole).toInt();
  // The item's ID is used to read the library directly, because the editor alone could not show
  // which line breaks were stored.
  QCOMPARE(state->content.library.Find(ida)->内容文本, std::string("A 改过\r\n第二行"));
  // Selecting the root changes nothing.
  tree->setCurrentItem(Root());
  QCOMPARE(Editor(), QStringLiteral("A 改过\n第二行"));
}

void ContentPageTest::deletingRightAfterTypingLosesTheText() {
  auto* tree = Find<QTreeWidget>("内容管理_树型框");
  TriggerMenu("新建内容", 0);
  TriggerMenu("新建内容", 1);
  QTreeWidgetItem* a = Root()->child(0);
  int ida = a->data(0, Qt::UserRole).toInt();
  tree->setCurrentItem(a);
  Type(QStringLiteral("刚输入的文字"));
  // Deleting asks first, naming the entry; "否" keeps it and what was typed.
  orvanta::ui::testing::SetNextAnswer(QMessageBox::No);
  // The answer has to be set before the action is triggered, as the question is asked and answered
  // inside this call.
  TriggerMenu("删除内容", 0);
  QCOMPARE(orvanta::ui::testing::TakeShownTexts(),
           QStringList{QStringLiteral("确定要删除内容“新网页内容”吗？")});
  QCOMPARE(Root()->childCount(), 2);
  QVERIFY(state->content.library.Find(ida));
  QCOMPARE(Editor(), QStringLiteral("刚输入的文字"));
  orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
  TriggerMenu("删除内容", 0);
  QCOMPARE(Root()->childCount(), 1);
  QVERIFY(!state->content.library.Find(ida));
  // ID 0 stands for no current entry. With it, the text still in the editor has no entry to be
  // stored in.
  QCOMPARE(state->content.library.CurrentContentId(), 0);
  QCOMPARE(Editor(), QStringLiteral("刚输入的文字"));  // kept until another entry is chosen
  // Choosing another entry is the moment when left-over editor text could be written to the wrong
  // place. The loop below therefore checks that no remaining entry received it.
  tree->setCurrentItem(Root()->child(0));
  QCOMPARE(Editor(), QStringLiteral("新文本内容,提示：一般只能是纯文本内容，不可带有HTML标记！"));
  for (const auto& item : state->content.library.Items())
    QVERIFY(item.内容文本.find("刚输入的文字") == std::string::npos);
  // Deleting with the root current does nothing and asks nothing.
  (void)orvanta::ui::testing::TakeShownTexts();
  // The recorded texts were emptied just before, so the final check covers this one attempt and
  // not the earlier questions.
  tree->setCurrentItem(Root());
  TriggerMenu("删除内容", 0);
  QCOMPARE(Root()->childCount(), 1);
  QVERIFY(orvanta::ui::testing::TakeShownTexts().isEmpty());
}

void ContentPageTest::leavingThePageThroughTheHeaderStoresTheEditor() {
  TriggerMenu("新建内容", 0);
  int id = Root()->child(0)->data(0, Qt::UserRole).toInt();
  // Header object 3 brings up the content page, and leaving it again is what stores the editor.
  // The entry is read from the library, since the editor would show the typed text either way.
  window->PressHeaderObject(3);
  Type(QStringLiteral("在内容页编辑"));
  window->PressHeaderObject(1);
  QCOMPARE(state->content.library.Find(id)->内容文本, std::string("在内容页编辑"));
  // Leaving another page does not touch the entry.
  Type(QStringLiteral("不在内容页"));
  // The text was changed while page 1 was up, and the move from 1 to 2 must not store it: the
  // entry keeps what was written when the content page was left.
  window->PressHeaderObject(2);
  QCOMPARE(state->content.library.Find(id)->内容文本, std::string("在内容页编辑"));
}

void ContentPageTest::checkBoxesRenamingAndMenus() {
  auto* tree = Find<QTreeWidget>("内容管理_树型框");
  TriggerMenu("新建内容", 0);
  QTreeWidgetItem* a = Root()->child(0);
  int id = a->data(0, Qt::UserRole).toInt();
  // Setting the state from code has to have the same effect as a click: bold type in the tree, and
  // the library's flag as the number 1 or 0.
  a->setCheckState(0, Qt::Checked);
  QVERIFY(a->font(0).bold());
  QCOMPARE(state->content.library.Find(id)->是否选中, 1);
  a->setCheckState(0, Qt::Unchecked);
  QVERIFY(!a->font(0).bold());
  QCOMPARE(state->content.library.Find(id)->是否选中, 0);

  // Ticked by hand, with the mouse on the box of an entry that is not the current one: bold at
  // once, as a load shows it.
  TriggerMenu("新建内容", 1);
  // The mouse part needs a tree that is shown and laid out; until then an item's rectangle on the
  // screen means nothing. Creating the second entry made that one current, so a is clicked while
  // not selected.
  window->show();
  window->PressHeaderObject(3);
  QVERIFY(QTest::qWaitForWindowExposed(window.get()));
  // Asks the style where the check box is drawn instead of assuming an offset, which differs
  // between platforms. Without HasCheckIndicator the style would reserve no place for a box.
  QStyleOptionViewItem option;
  option.initFrom(tree);
  option.rect = tree->visualItemRect(a);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect box =
      tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
  // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
  // tree widget itself.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
  QCOMPARE(a->checkState(0), Qt::Checked);
  QVERIFY(a->font(0).bold());
  // Reads the font once more through the model, which is what the view paints from: index(0, 0) is
  // the root and its child 0 is the entry a.
  QVERIFY(tree->model()->index(0, 0, tree->model()->index(0, 0)).data(Qt::FontRole)
              .value<QFont>().bold());
  QCOMPARE(state->content.library.Find(id)->是否选中, 1);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
  QVERIFY(!a->font(0).bold());
  QCOMPARE(state->content.library.Find(id)->是否选中, 0);

  // In-place renaming: entries only.
  QVERIFY(a->flags() & Qt::ItemIsEditable);
  QVERIFY(!(Root()->flags() & Qt::ItemIsEditable));
  QVERIFY(!(Root()->flags() & Qt::ItemIsUserCheckable));
  // Copies the entry by value, so it keeps the old fields while the library's own entry changes.
  // Putting the old name back into the later copy and comparing then shows that renaming touched
  // only the name.
  auto before = *state->content.library.Find(id);
  a->setText(0, QStringLiteral("春季新品"));
  auto after = *state->content.library.Find(id);
  QCOMPARE(after.内容名字, std::string("春季新品"));
  after.内容名字 = before.内容名字;
  QVERIFY(after == before);

  // The right click follows the current item.
  tree->setCurrentItem(Root());
  // Sends the signal itself, since a simulated right click could first change the current item.
  // The point (1, 1) is the same both times; only the current item differs, and it decides which
  // menu opens.
  emit tree->customContextMenuRequested(QPoint(1, 1));
  QVERIFY(Find<QMenu>("新建内容")->isVisible());
  // An open popup takes the mouse and keyboard, so each one is closed before the next step.
  Find<QMenu>("新建内容")->hide();
  tree->setCurrentItem(a);
  emit tree->customContextMenuRequested(QPoint(1, 1));
  QVERIFY(Find<QMenu>("删除内容")->isVisible());
  Find<QMenu>("删除内容")->hide();
}

void ContentPageTest::choiceBoxSetsTheModeAndExplainsIt() {
  auto* box = Find<QCheckBox>("发布内容选择_选择框");
  // The box sits on the publishing page although the mode it sets belongs to the content library.
  QVERIFY(window->PageWidget(Page::k发布信息)->isAncestorOf(box));
  QCOMPARE(box->text(), QStringLiteral(" 每次随机取一个打勾的内容作产品描述"));
  QCOMPARE(state->content.library.ChoiceMode(), ContentChoiceMode::k全部随机);
  box->click();
  QCOMPARE(state->content.library.ChoiceMode(), ContentChoiceMode::k指定随机);
  // Taking the texts also empties the record, so the check after the second click sees only that
  // click: switching on explains the mode, switching off says nothing.
  QStringList shown = orvanta::ui::testing::TakeShownTexts();
  QCOMPARE(shown.size(), 1);
  QVERIFY(shown[0].contains(QStringLiteral("从打钩的内容里随机选择一个内容")));
  box->click();
  QCOMPARE(state->content.library.ChoiceMode(), ContentChoiceMode::k全部随机);
  QVERIFY(orvanta::ui::testing::TakeShownTexts().isEmpty());

  // 指定随机 with nothing checked: the empty description.
  TriggerMenu("新建内容", 0);
  // Setting the mode from code ticks the box as well but must not bring up the explanation, which
  // is meant for a click by the user.
  panel->SetChoiceMode(true);
  QVERIFY(box->isChecked());
  QCOMPARE(state->content.ChooseDescription(), std::string());
  QVERIFY(orvanta::ui::testing::TakeShownTexts().isEmpty());
}

void ContentPageTest::insertButtonsAndLabelPanel() {
  TriggerMenu("新建内容", 1);
  auto* editor = Find<QPlainTextEdit>("描述内容_编辑框");
  editor->setPlainText(QStringLiteral("前后"));
  // textCursor() returns a copy. Moving it does nothing to the editor until setTextCursor() hands
  // it back.
  QTextCursor c = editor->textCursor();
  c.setPosition(1);
  editor->setTextCursor(c);
  // Each insertion leaves the caret behind the inserted text, so four clicks from position 1,
  // between 前 and 后, give the four marks in the order of the clicks.
  for (const char* b : {"插入标题_按钮", "随机标题_按钮", "随机段落_按钮", "随机句子_按钮"})
    Find<QPushButton>(b)->click();
  QCOMPARE(Editor(), QStringLiteral("前【插入标题】【随机标题】【随机段落】【随机句子】后"));

  // The selection is replaced.
  c.setPosition(0);
  // Anchor 0 and position 1 select the single character 前, which the label mark then replaces.
  c.setPosition(1, QTextCursor::KeepAnchor);
  editor->setTextCursor(c);
  QVERIFY(sources->Labels()->AddLabel("包邮", "全国包邮") > 0);
  QVERIFY(sources->Labels()->AddLabel("售后", "七天无理由") > 0);
  auto* panelBg = Find<QLabel>("标签31");
  auto* list = Find<QListWidget>("标签列表_列表框");
  // A child of a hidden window is never visible. Without showing the window and the page, the
  // check that the panel starts hidden would pass for the wrong reason.
  window->show();
  window->PressHeaderObject(3);
  QVERIFY(!panelBg->isVisible());
  Find<QPushButton>("插入附加标签_按钮")->click();
  QVERIFY(panelBg->isVisible());
  QVERIFY(list->isVisible() && Find<QPushButton>("取消_按钮")->isVisible());
  QCOMPARE(list->count(), 2);
  QCOMPARE(list->item(1)->text(), QStringLiteral("售后"));
  // The row carries the label's ID, so it can be tied to the label without going by its name.
  QCOMPARE(list->item(1)->data(Qt::UserRole).toInt(), state->content.labels.FindByName("售后")->ID);
  list->setCurrentRow(1);
  Find<QPushButton>("插入_按钮")->click();
  QVERIFY(!panelBg->isVisible());
  QVERIFY(Editor().startsWith(QStringLiteral("【附加标签,售后】【插入标题】")));

  // Double click inserts as well; "取消" only hides.
  Find<QPushButton>("插入附加标签_按钮")->click();
  // Sends the signal directly, so the test needs no item coordinates. Row 0 is inserted without
  // being made current first.
  emit list->itemDoubleClicked(list->item(0));
  QVERIFY(!panelBg->isVisible());
  QVERIFY(Editor().contains(QStringLiteral("【附加标签,包邮】")));
  QString before = Editor();
  Find<QPushButton>("插入附加标签_按钮")->click();
  Find<QPushButton>("取消_按钮")->click();
  QVERIFY(!panelBg->isVisible());
  QCOMPARE(Editor(), before);
}

void ContentPageTest::insertKeepsTheClipboard() {
  // The clipboard is left alone (offscreen platforms may have none: then nothing to check).
  QClipboard* clip = QGuiApplication::clipboard();
  clip->setText(QStringLiteral("用户复制的文字"));
  // Reads the text back, since a platform may accept it without keeping it; the test is then
  // skipped, not failed.
  if (clip->text() != QStringLiteral("用户复制的文字")) QSKIP("no clipboard on this platform");
  TriggerMenu("新建内容", 0);
  Find<QPushButton>("随机句子_按钮")->click();
  QCOMPARE(clip->text(), QStringLiteral("用户复制的文字"));
}

void ContentPageTest::onlineEditorOpensTheConfiguredAddress() {
  UrlCatcher catcher;
  // Sends every http address opened through QDesktopServices to the catcher's "open" slot, so no
  // browser starts. The address itself is set after the window was built, so the button has to
  // read it at the moment of the click.
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
  state->endpoints.OnlineEditorUrl = "http://127.0.0.1:1/edit/";
  Find<QPushButton>("打开网页编辑器_按钮")->click();
  // Removed before the comparisons: a failing QCOMPARE returns at once and would leave a handler
  // for the whole process pointing at the destroyed catcher.
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  QCOMPARE(catcher.opened.size(), 1);
  QCOMPARE(catcher.opened[0].toString(), QStringLiteral("http://127.0.0.1:1/edit/"));
}

void ContentPageTest::sourcePagesSwitch() {
  window->show();
  window->Tabs()->setCurrentIndex(4);
  auto* sentences = Find<QPlainTextEdit>("tab4_1_edit");
  auto* paragraphs = Find<QPlainTextEdit>("tab4_2_edit");
  auto* explanation = Find<QLabel>("标签10");
  auto* grid = Find<QTableWidget>("附加标签列表_高级表格");
  QCOMPARE(Find<QLabel>("tab4_1")->text(), QStringLiteral("句子"));
  QCOMPARE(Find<QLabel>("tab4_3")->text(), QStringLiteral("附加标签"));

  // The source tabs are labels, so they are switched by real mouse clicks. Pages are counted from
  // 1: "tab4_2" gives page 2.
  QTest::mouseClick(Find<QLabel>("tab4_2"), Qt::LeftButton);
  QCOMPARE(sources->CurrentSourcePage(), 2);
  QVERIFY(paragraphs->isVisible() && !sentences->isVisible() && !grid->isVisible());
  QCOMPARE(explanation->text(), QStringLiteral("段落说明：以空行为分隔符，随机选取某段文本。"));
  QVERIFY(Find<QLabel>("tab4_2")->styleSheet().contains(QStringLiteral("255,255,255")));
  QVERIFY(Find<QLabel>("tab4_1")->styleSheet().contains(QStringLiteral("transparent")));

  QTest::mouseClick(Find<QLabel>("tab4_3"), Qt::LeftButton);
  QCOMPARE(sources->CurrentSourcePage(), 3);
  QVERIFY(!paragraphs->isVisible() && !sentences->isVisible() && !explanation->isVisible());
  for (const char* name : {"附加标签列表_高级表格", "标签备注_编辑框", "标签内容_编辑框",
                           "新建标签_按钮", "保存标签_按钮", "删除标签_按钮", "标签7", "标签28"})
    QVERIFY2(Find<QWidget>(name)->isVisible(), name);
  // 标签内容 runs to the grid's edge, past its own width when the window is wider.
  QHeaderView* header = grid->horizontalHeader();
  // The left edge of column 2 plus its width has to equal the viewport's width; column 3 is hidden
  // and takes no room.
  QCOMPARE(header->sectionViewportPosition(2) + header->sectionSize(2), grid->viewport()->width());

  // Only the left button switches. A right click on the first tab leaves page 3 showing.
  QTest::mouseClick(Find<QLabel>("tab4_1"), Qt::RightButton);
  QCOMPARE(sources->CurrentSourcePage(), 3);
  QTest::mouseClick(Find<QLabel>("tab4_1"), Qt::LeftButton);
  QVERIFY(sentences->isVisible() && !grid->isVisible() && explanation->isVisible());
  QCOMPARE(explanation->text(),
           QStringLiteral("句子说明：以句号 \"。\" 为分隔符，随机选取某个句子。"));
}

void ContentPageTest::poolsReachTheCore() {
  // Setting the text is enough for it to reach the pool, with no save and no change of page. The
  // sentence pool keeps the line break inside 甲\n乙 as \r\n.
  Find<QPlainTextEdit>("tab4_1_edit")->setPlainText(QStringLiteral("甲\n乙。丙。"));
  Find<QPlainTextEdit>("tab4_2_edit")->setPlainText(QStringLiteral("一\n\n二"));
  QCOMPARE(state->content.sentences.Text(), std::string("甲\r\n乙。丙。"));
  QCOMPARE(state->content.paragraphs.PieceCount(), size_t(2));
  // The other direction, from stored texts to boxes and pools. The closing 。 starts no empty
  // fourth sentence, so "A。B。C。" counts 3, as do the three paragraphs parted by blank lines.
  sources->SetPoolTexts("A。B。C。", "x\r\n\r\ny\r\n\r\nz");
  QCOMPARE(Find<QPlainTextEdit>("tab4_1_edit")->toPlainText(), QStringLiteral("A。B。C。"));
  QCOMPARE(state->content.sentences.PieceCount(), size_t(3));
  QCOMPARE(state->content.paragraphs.PieceCount(), size_t(3));
}

void ContentPageTest::labelEditorCreatesSavesAndDeletes() {
  auto* grid = Find<QTableWidget>("附加标签列表_高级表格");
  auto* name = Find<QLineEdit>("标签备注_编辑框");
  auto* text = Find<QPlainTextEdit>("标签内容_编辑框");
  auto* save = Find<QPushButton>("保存标签_按钮");
  auto* del = Find<QPushButton>("删除标签_按钮");
  LabelEditor* editor = sources->Labels();
  QVERIFY(!save->isEnabled() && !del->isEnabled());
  QCOMPARE(grid->columnCount(), 4);
  QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("标签备注"));
  QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("标签内容"));
  QCOMPARE(grid->columnWidth(0), 40);
  QCOMPARE(grid->columnWidth(1), 110);
  QCOMPARE(grid->columnWidth(2), 650);
  // The hidden column 3 holds the label's ID, which ties a row to its label even after a rename.
  QVERIFY(grid->isColumnHidden(3));

  // Creates a label the way a user does: new, fill in, save. A QVERIFY that fails in here returns
  // only from the lambda, so the test is marked as failed but goes on with its next line.
  auto create = [&](const QString& n, const QString& t) {
    Find<QPushButton>("新建标签_按钮")->click();
    QVERIFY(editor->NewLabelPending());
    name->setText(n);
    text->setPlainText(t);
    save->click();
    QVERIFY(!editor->NewLabelPending());
  };
  create(QStringLiteral("A"), QStringLiteral("甲的内容"));
  create(QStringLiteral("B"), QStringLiteral("乙的内容"));
  QCOMPARE(grid->rowCount(), 2);
  QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("2"));
  QCOMPARE(grid->rowHeight(1), 55);
  QCOMPARE(grid->item(0, 3)->text().toInt(), state->content.labels.FindByName("A")->ID);

  // Row A chosen, then a new third label: A is unchanged, and the new row becomes current.
  grid->setCurrentCell(0, 1);
  QCOMPARE(name->text(), QStringLiteral("A"));
  QCOMPARE(text->toPlainText(), QStringLiteral("甲的内容"));
  // Made while row A is current: a save that went by the grid's row instead of the pending new
  // label would overwrite A.
  create(QStringLiteral("C"), QStringLiteral("丙"));
  QCOMPARE(grid->rowCount(), 3);
  QCOMPARE(grid->currentRow(), 2);
  QCOMPARE(state->content.labels.FindByName("A")->标签内容, std::string("甲的内容"));

  // A second label named like an existing one is refused; what was typed stays, and the label
  // is still new, so a corrected name adds it (it does not overwrite the chosen row).
  Find<QPushButton>("新建标签_按钮")->click();
  name->setText(QStringLiteral("B"));
  text->setPlainText(QStringLiteral("重复"));
  save->click();
  QCOMPARE(grid->rowCount(), 3);
  QCOMPARE(window->StatusText(2), QStringLiteral("标签备注名不能重复"));
  QVERIFY(editor->NewLabelPending());
  QCOMPARE(text->toPlainText(), QStringLiteral("重复"));
  name->setText(QStringLiteral("D"));
  save->click();
  QCOMPARE(grid->rowCount(), 4);
  QCOMPARE(state->content.labels.FindByName("D")->标签内容, std::string("重复"));
  QCOMPARE(state->content.labels.FindByName("A")->标签内容, std::string("甲的内容"));

  // Renaming A's row to B's name is refused and changes nothing; to a free name it is saved.
  grid->setCurrentCell(0, 1);
  name->setText(QStringLiteral("B"));
  text->setPlainText(QStringLiteral("改过的甲"));
  save->click();
  QCOMPARE(window->StatusText(2), QStringLiteral("标签备注名不能重复"));
  QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("A"));
  QCOMPARE(orvanta::ExpandLabels("【附加标签,B】", state->content.labels), std::string("乙的内容"));
  // The refused save left the new text in its box, so changing only the name now saves "改过的甲"
  // under E.
  name->setText(QStringLiteral("E"));
  save->click();
  QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("E"));
  QCOMPARE(orvanta::ExpandLabels("【附加标签,E】", state->content.labels), std::string("改过的甲"));

  // Saving with an empty box changes nothing and says why.
  name->clear();
  save->click();
  QCOMPARE(state->content.labels.Size(), size_t(4));
  QCOMPARE(window->StatusText(2), QStringLiteral("标签名字不能为空，请填写后再保存"));
  QCOMPARE(text->toPlainText(), QStringLiteral("改过的甲"));

  // Delete the first row after a question naming it ("否" keeps it): the second B answers;
  // numbers are not renumbered.
  grid->setCurrentCell(0, 1);
  (void)orvanta::ui::testing::TakeShownTexts();
  orvanta::ui::testing::SetNextAnswer(QMessageBox::No);
  del->click();
  QCOMPARE(orvanta::ui::testing::TakeShownTexts(),
           QStringList{QStringLiteral("确定要删除标签“E”吗？")});
  QCOMPARE(grid->rowCount(), 4);
  orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
  del->click();
  QCOMPARE(grid->rowCount(), 3);
  QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("2"));
  // A mark whose label no longer exists expands to nothing; the brackets around it make the empty
  // result visible.
  QCOMPARE(orvanta::ExpandLabels("[【附加标签,E】]", state->content.labels), std::string("[]"));
  // The boxes show the row that became current.
  QCOMPARE(grid->currentRow(), 0);
  QCOMPARE(name->text(), QStringLiteral("B"));

  editor->ResetLabelGrid();
  QCOMPARE(grid->rowCount(), 0);
  QCOMPARE(state->content.labels.Size(), size_t(0));
}

// A seller types a label's text, forgets the name and saves: told so, nothing is lost, and
// pressing "新建标签" again (as one does) does not wipe the text either.
void ContentPageTest::aLabelWithoutANameKeepsWhatWasTyped() {
  auto* name = Find<QLineEdit>("标签备注_编辑框");
  auto* text = Find<QPlainTextEdit>("标签内容_编辑框");
  auto* newLabel = Find<QPushButton>("新建标签_按钮");
  auto* save = Find<QPushButton>("保存标签_按钮");
  QTest::mouseClick(newLabel, Qt::LeftButton);
  text->setPlainText(QStringLiteral("很长的一段标签内容"));
  QTest::mouseClick(save, Qt::LeftButton);
  QCOMPARE(window->StatusText(2), QStringLiteral("标签名字不能为空，请填写后再保存"));
  QCOMPARE(state->content.labels.Size(), size_t(0));
  // The label is still pending, so a second press must leave the boxes alone. They are emptied
  // only when the last label was saved.
  QTest::mouseClick(newLabel, Qt::LeftButton);
  QCOMPARE(text->toPlainText(), QStringLiteral("很长的一段标签内容"));
  name->setText(QStringLiteral("说明"));
  QTest::mouseClick(save, Qt::LeftButton);
  QCOMPARE(state->content.labels.Size(), size_t(1));
  QCOMPARE(state->content.labels.FindByName("说明")->标签内容, std::string("很长的一段标签内容"));
  // Once saved, "新建标签" starts empty again.
  QTest::mouseClick(newLabel, Qt::LeftButton);
  QVERIFY(name->text().isEmpty() && text->toPlainText().isEmpty());
}

// The newcomer's path: choose a label and edit it, press "新建标签" and go back to a row, delete a
// label and create another, then save once more. Every save writes the label the boxes show.
void ContentPageTest::aChosenLabelIsTheOneSaved() {
  auto* grid = Find<QTableWidget>("附加标签列表_高级表格");
  auto* name = Find<QLineEdit>("标签备注_编辑框");
  auto* text = Find<QPlainTextEdit>("标签内容_编辑框");
  auto* newLabel = Find<QPushButton>("新建标签_按钮");
  auto* save = Find<QPushButton>("保存标签_按钮");
  auto* del = Find<QPushButton>("删除标签_按钮");
  LabelEditor* editor = sources->Labels();
  editor->ResetLabelGrid();  // as the configuration load does
  QVERIFY(editor->AddLabel("联系方式", "请填写联系方式") > 0);
  QVERIFY(editor->AddLabel("售后服务", "七天无理由") > 0);
  QVERIFY(editor->AddLabel("发货", "当天发货") > 0);
  // Lists the stored labels as "name=text" in their stored order, so one comparison covers names,
  // texts, order and count.
  auto labels = [&] {
    QStringList out;
    for (const auto& l : state->content.labels.Labels())
      out << QString::fromStdString(l.标签备注 + "=" + l.标签内容);
    return out;
  };
  // The rule the test keeps coming back to: the boxes show columns 1 and 2 of the current row, or
  // are empty when no row is current (-1).
  auto boxesShowCurrentRow = [&] {
    int row = grid->currentRow();
    if (row < 0) return name->text().isEmpty() && text->toPlainText().isEmpty();
    return name->text() == grid->item(row, 1)->text() &&
           text->toPlainText() == grid->item(row, 2)->text();
  };

  // A chosen label can be saved at once, under its own name.
  QVERIFY(!save->isEnabled());
  grid->setCurrentCell(0, 1);
  QVERIFY(save->isEnabled() && del->isEnabled());
  text->setPlainText(QStringLiteral("电话 123"));
  save->click();
  QCOMPARE(window->StatusText(2), QString());
  QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("电话 123"));

  // "新建标签" empties the boxes and leaves no row current; going back to a row edits that row.
  newLabel->click();
  QVERIFY(editor->NewLabelPending());
  QCOMPARE(grid->currentRow(), -1);
  QVERIFY(boxesShowCurrentRow());
  // Choosing a row gives up the pending new label, so the next save changes row 1 and adds none.
  grid->setCurrentCell(1, 1);
  QVERIFY(!editor->NewLabelPending());
  QVERIFY(boxesShowCurrentRow());
  name->setText(QStringLiteral("售后"));
  save->click();
  QCOMPARE(window->StatusText(2), QString());
  QCOMPARE(labels(), (QStringList{QStringLiteral("联系方式=电话 123"), QStringLiteral("售后=七天无理由"),
                                  QStringLiteral("发货=当天发货")}));

  // Delete the first label and create it again, then save twice: the other labels stay.
  grid->setCurrentCell(0, 1);
  orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
  del->click();
  QVERIFY(boxesShowCurrentRow());
  newLabel->click();
  name->setText(QStringLiteral("联系方式"));
  text->setPlainText(QStringLiteral("微信 456"));
  save->click();
  QCOMPARE(grid->currentRow(), 2);
  QVERIFY(boxesShowCurrentRow());
  // After the deletion two rows are left, so the new label becomes row 2. Saving again has to
  // write that same row; an index remembered from before the deletion would hit another label.
  save->click();
  QCOMPARE(labels(), (QStringList{QStringLiteral("售后=七天无理由"), QStringLiteral("发货=当天发货"),
                                  QStringLiteral("联系方式=微信 456")}));
  for (int row = 0; row < grid->rowCount(); ++row)
    QCOMPARE(grid->item(row, 1)->text() + "=" + grid->item(row, 2)->text(), labels().at(row));

  // Deleting the last remaining row empties the boxes and disables both buttons again.
  editor->ResetLabelGrid();
  QVERIFY(editor->AddLabel("唯一", "内容") > 0);
  grid->setCurrentCell(0, 1);
  orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
  del->click();
  QCOMPARE(grid->currentRow(), -1);
  QVERIFY(name->text().isEmpty() && !save->isEnabled() && !del->isEnabled());
}

void ContentPageTest::loadApiRebuildsTheTree() {
  TriggerMenu("新建内容", 0);
  panel->ResetLibrary();
  QCOMPARE(Root()->childCount(), 0);
  QCOMPARE(state->content.library.Size(), size_t(0));
  QVERIFY(Editor().isEmpty());
  // The arguments are kind, name, text and tick; a result above 0 means the entry was added.
  // Loaded text arrives with \r\n and the editor shows it with \n.
  QVERIFY(panel->AddLoadedContent("html", "一", "第一\r\n行", false) > 0);
  QVERIFY(panel->AddLoadedContent("text", "二", "第二", true) > 0);
  QVERIFY(Root()->child(1)->font(0).bold());
  QCOMPARE(Root()->child(1)->checkState(0), Qt::Checked);
  // The index counts the root as 0, so 1 is the first entry, "一".
  panel->SelectTreeIndex(1);
  QCOMPARE(panel->CurrentTreeIndex(), 1);
  QCOMPARE(Editor(), QStringLiteral("第一\n行"));
  panel->SetChoiceMode(true);
  // Only "二" is ticked. Were ticks ignored and one of the two entries drawn evenly, ten draws
  // would all give it by chance only once in 1024 runs.
  for (int i = 0; i < 10; ++i) QCOMPARE(state->content.ChooseDescription(), std::string("第二"));
}

void ContentPageTest::editHelpersOnEveryKindOfBox() {
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  auto* line = new QLineEdit(QStringLiteral("abcd"));
  auto* rich = new QTextEdit;
  rich->setPlainText(QStringLiteral("xy"));
  auto* other = new QLineEdit;
  // The boxes are created without a parent; adding them to the layout hands them to host, which
  // deletes them at the end of the test.
  layout->addWidget(line);
  layout->addWidget(rich);
  layout->addWidget(other);
  host.show();
  QVERIFY(QTest::qWaitForWindowExposed(&host));

  // Selects two characters from position 1, "bc", which the insertion has to replace.
  line->setSelection(1, 2);
  InsertAtCaret(line, QStringLiteral("【插入标题】"));
  QCOMPARE(line->text(), QStringLiteral("a【插入标题】d"));
  QTextCursor c = rich->textCursor();
  c.setPosition(1);
  rich->setTextCursor(c);
  // The tag has to arrive as visible characters. Inserted as HTML it would vanish from the plain
  // text.
  InsertAtCaret(rich, QStringLiteral("<b>"));
  QCOMPARE(rich->toPlainText(), QStringLiteral("x<b>y"));
  InsertAtCaret(nullptr, QStringLiteral("ignored"));

  SelectAllOnFirstClick(line);
  // Puts the focus elsewhere, so that the next click on the line is the one that brings the focus
  // to it.
  other->setFocus();
  QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(4, line->height() / 2));
  // Waits with the event loop running, because the selection may be made only after the click
  // itself has been handled.
  QTRY_COMPARE(line->selectedText(), line->text());
  QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(4, line->height() / 2));
  QTest::qWait(20);  // checks that the second click selects nothing, even a little later
  QVERIFY(line->selectedText().isEmpty());
}

// The pages include the embedded browsers: keep their profile out of the real user folders.
int main(int argc, char** argv) {
  // Has to come before anything asks for a storage folder, since a path already handed out would
  // not change.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  // The object builds no widgets until init(), which runs inside qExec() while the application
  // exists.
  ContentPageTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "content_page_test.moc"

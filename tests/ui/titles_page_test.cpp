// The title list group on the publishing page and the title generator page: import through the
// file dialog seam, bad files, manual entry, selection kept in step with the core list, the
// delete refusal during a run, the generator button and the placeholder buttons.
#include <QStandardPaths>
#include <QAbstractItemModel>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "app/AppState.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "app/Pages.h"
#include "support/TempDir.h"
#include "support/ui/UiSupport.h"
#include "titles/TitleList.h"
#include "titles/ui/TitleListPanel.h"
#include "titles/ui/TitleTableModel.h"

using orvanta::AppState;
using orvanta::testing::TempDir;
using namespace orvanta::ui;

class TitlesPageTest : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void listViewColumnsAndInitialState();
  void columnsFitTheDefaultWindowWithAMillionRows();
  void importAddsNonEmptyLinesAndBadFilesChangeNothing();
  void windowsFilesImportAndFailuresAreShownWhole();
  void clearListAsksFirst();
  void titlesTheGbkFormCannotCarryAreMarkedWhereverTheyComeFrom();
  void manualEntrySkipsBlankLines();
  void selectionFollowsBothWays();
  void deleteIsRefusedDuringARun();
  void generatorButtonRunsAndRestores();
  void placeholderButtonsInsertAtTheCaretWithoutTheClipboard();

 private:
  template <class T>
  T* Find(const char* name) {
    return orvanta::testing::RequireChild<T>(*window_, name);
  }
  QString CountCaption() { return Find<QLabel>("列表总条数_标签")->text(); }
  TitleListPanel* Panel() { return Find<TitleListPanel>("标题列表_分组框"); }
  QAbstractItemModel* Model() { return Find<QTableView>("标题列表框")->model(); }
  QString Cell(int row, int column) { return Model()->index(row, column).data().toString(); }
  // An item of one of the panel's pop-up menus, as the button would show it.
  QAction* MenuItem(const QString& menu, const QString& item) {
    for (QMenu* m : Panel()->findChildren<QMenu*>()) {
      if (m->title() != menu) continue;
      for (QAction* a : m->actions())
        if (a->text() == item) return a;
    }
    qFatal("missing menu item %s", qPrintable(item));
  }
  bool Marked(int row) {
    return Model()->index(row, 1).data(Qt::BackgroundRole).isValid() &&
           Model()->index(row, 3).data(Qt::ToolTipRole).toString().contains(QStringLiteral("GBK"));
  }

  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
};

void TitlesPageTest::init() {
  state_ = std::make_unique<AppState>();
  window_ = std::make_unique<MainWindow>(WindowFactsOf(*state_));
  PopulatePages(*window_, *state_);
  testing::SuppressMessages(true);
  testing::TakeShownTexts();
}

void TitlesPageTest::cleanup() {
  window_.reset();
  state_.reset();
}

void TitlesPageTest::listViewColumnsAndInitialState() {
  auto* view = Find<QTableView>("标题列表框");
  QVERIFY(view->parentWidget() == Panel());
  const QStringList headers = {"序号", "标题", "发布类型", "状态"};
  for (int c = 0; c < 4; ++c)
    QCOMPARE(Model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
  QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
  QCOMPARE(CountCaption(), QStringLiteral("共：0 条"));
  QVERIFY(Find<QWidget>("分组框7")->isHidden());
  QCOMPARE(Find<QPushButton>("加入标题列表_按钮")->text(), QStringLiteral("加入标题列表"));
}

// The window as the program opens it, skin included: 状态 is in sight without scrolling, the
// columns end at the view's edge, and the usual texts of the narrow columns are not cut, with
// seven-digit row numbers and after the rows were replaced.
void TitlesPageTest::columnsFitTheDefaultWindowWithAMillionRows() {
  Q_INIT_RESOURCE(resources);
  QFile skin(QStringLiteral(":/style/orvanta.qss"));
  QVERIFY(skin.open(QIODevice::ReadOnly));
  qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  QCOMPARE(window_->width(), 960);

  std::vector<orvanta::TitleRowInput> rows(
      1'000'000, {"三十个字左右的标题三十个字左右的标题三十个字左右的标题三十个字", "", ""});
  rows.back() = {"最后一条", "供应信息", "发布成功"};
  rows[rows.size() - 2].status = "发布失败[原因]:网络错误，请稍后再试";
  auto* view = Find<QTableView>("标题列表框");
  QHeaderView* header = view->horizontalHeader();
  for (bool replaced : {false, true}) {
    state_->titleList.Assign(rows);
    Panel()->Model()->Flush();
    QCOMPARE(Model()->rowCount(), 1'000'000);
    view->scrollToBottom();
    QApplication::processEvents();
    QVERIFY2(header->sectionViewportPosition(3) >= 0, replaced ? "replaced" : "first");
    QCOMPARE(header->sectionViewportPosition(3) + header->sectionSize(3),
             view->viewport()->width());
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    QVERIFY(header->sectionSize(1) > header->sectionSize(3));
    QStyleOptionViewItem option;
    option.initFrom(view);
    for (int column : {0, 2, 3}) {
      const QModelIndex cell = Model()->index(999'999, column);
      QVERIFY2(view->itemDelegate()->sizeHint(option, cell).width() <= view->columnWidth(column),
               qPrintable(cell.data().toString()));
    }
    QCOMPARE(Cell(999'999, 0), QStringLiteral("1000000"));
  }
  // A cut title or failure reason shows whole when hovered.
  const QString hover = Model()->index(999'998, 3).data(Qt::ToolTipRole).toString();
  QVERIFY(hover.contains(QStringLiteral("发布失败[原因]:网络错误，请稍后再试")));
  state_->titleList.Clear();
  window_->hide();
  qApp->setStyleSheet(QString());
}

void TitlesPageTest::importAddsNonEmptyLinesAndBadFilesChangeNothing() {
  TempDir dir;
  testing::SetNextFileName(QString::fromStdString(dir.Write("t.txt", "第一\r\n\r\n第二\r\n")));
  Panel()->ImportFromFile();
  QTRY_COMPARE(CountCaption(), QStringLiteral("共：2 条"));
  QTRY_COMPARE(Model()->rowCount(), 2);
  QCOMPARE(Cell(1, 0), QStringLiteral("2"));
  QCOMPARE(Cell(1, 1), QStringLiteral("第二"));
  QCOMPARE(window_->StatusText(2), QStringLiteral("导入标题完毕：2条"));

  std::string binary("x\0y", 3);
  testing::SetNextFileName(QString::fromStdString(dir.Write("b.bin", binary)));
  Panel()->ImportFromFile();
  QTRY_VERIFY(!Panel()->Importing());
  QVERIFY(window_->StatusText(2).contains(QStringLiteral("不是文本文件")));
  testing::SetNextFileName(QString::fromStdString(dir.File("none.txt")));
  Panel()->ImportFromFile();
  QTRY_VERIFY(!Panel()->Importing());
  QVERIFY(window_->StatusText(2).contains(QStringLiteral("无法读取")));
  QCOMPARE(state_->titleList.RowCount(), size_t{2});

  testing::SetNextFileName(QString());  // cancelled: nothing added, count refreshed
  Panel()->ImportFromFile();
  QTRY_COMPARE(CountCaption(), QStringLiteral("共：2 条"));
}

// A Windows seller's Notepad saves "Unicode" as UTF-16 with a byte order mark; lines of blanks
// are no titles. A refusal is shown whole in a box, not only in the (short) status bar.
void TitlesPageTest::windowsFilesImportAndFailuresAreShownWhole() {
  TempDir dir;
  const QString text = QStringLiteral("第一\r\n  \t\r\n\u3000\r\n第二\r\n");
  QByteArray utf16("\xFF\xFE", 2);
  for (QChar c : text) {
    utf16.append(static_cast<char>(c.unicode() & 0xFF));
    utf16.append(static_cast<char>(c.unicode() >> 8));
  }
  testing::SetNextFileName(QString::fromStdString(
      dir.Write("记事本.txt", std::string(utf16.constData(), utf16.size()))));
  Panel()->ImportFromFile();
  QTRY_VERIFY(!Panel()->Importing());
  QCOMPARE(window_->StatusText(2), QStringLiteral("导入标题完毕：2条"));
  QTRY_COMPARE(Model()->rowCount(), 2);
  QCOMPARE(Cell(0, 1), QStringLiteral("第一"));
  QCOMPARE(Cell(1, 1), QStringLiteral("第二"));
  QVERIFY(testing::TakeShownTexts().isEmpty());

  testing::SetNextFileName(QString::fromStdString(dir.Write("图片.bin", std::string("x\0y", 3))));
  Panel()->ImportFromFile();
  QTRY_VERIFY(!Panel()->Importing());
  const QStringList shown = testing::TakeShownTexts();
  QCOMPARE(shown.size(), 1);
  QVERIFY(shown[0].contains(QStringLiteral("不是文本文件")));
  QVERIFY(shown[0].contains(QStringLiteral("图片.bin")));
  QCOMPARE(state_->titleList.RowCount(), size_t{2});
}

void TitlesPageTest::clearListAsksFirst() {
  QAction* clear = MenuItem(QStringLiteral("其他操作"), QStringLiteral("清空列表"));
  clear->trigger();  // an empty list clears without a question
  QVERIFY(testing::TakeShownTexts().isEmpty());

  for (int i = 0; i < 103; ++i) state_->titleList.AppendTitle("标题" + std::to_string(i));
  Panel()->Model()->Flush();
  testing::SetNextAnswer(QMessageBox::No);
  clear->trigger();
  QCOMPARE(testing::TakeShownTexts(), QStringList{QStringLiteral("确定要清空全部 103 条标题吗？")});
  QCOMPARE(Model()->rowCount(), 103);
  QCOMPARE(state_->titleList.RowCount(), size_t{103});

  testing::SetNextAnswer(QMessageBox::Yes);
  clear->trigger();
  QCOMPARE(testing::TakeShownTexts().size(), 1);
  QCOMPARE(Model()->rowCount(), 0);
  QTRY_COMPARE(CountCaption(), QStringLiteral("共：0 条"));
}

// A title the marketplace's GBK form cannot carry is marked in the list as it arrives, whether
// typed, imported or generated, and the status bar says how many.
void TitlesPageTest::titlesTheGbkFormCannotCarryAreMarkedWhereverTheyComeFrom() {
  Panel()->ShowManualEntry();
  Find<QPlainTextEdit>("标题列表_编辑框")->setPlainText(QStringLiteral("普通标题\n表情😀标题"));
  Find<QPushButton>("添加标题_按钮")->click();
  QCOMPARE(Model()->rowCount(), 2);
  QVERIFY(!Marked(0));
  QVERIFY(Marked(1));
  QVERIFY(window_->StatusText(2).contains(QStringLiteral("其中1条含GBK无法表示的字符")));

  TempDir dir;
  testing::SetNextFileName(QString::fromStdString(dir.Write("t.txt", "한국어\r\n好\r\n")));
  Panel()->ImportFromFile();
  QTRY_VERIFY(!Panel()->Importing());
  QTRY_COMPARE(Model()->rowCount(), 4);
  QVERIFY(Marked(2));
  QVERIFY(!Marked(3));
  QVERIFY(window_->StatusText(2).startsWith(QStringLiteral("导入标题完毕：2条，其中1条")));

  Find<QLineEdit>("标题格式_编辑框")->setText(QStringLiteral("【字符1】"));
  Find<QPlainTextEdit>("字符1_编辑框")->setPlainText(QStringLiteral("生僻㐀\n常见"));
  auto* button = Find<QPushButton>("加入标题列表_按钮");
  QTest::mouseClick(button, Qt::LeftButton);
  QTRY_VERIFY(button->isEnabled());
  QTRY_COMPARE(Model()->rowCount(), 6);
  QVERIFY(Marked(4));
  QVERIFY(!Marked(5));
  QVERIFY(window_->StatusText(2).contains(QStringLiteral("其中1条")));

  // Hovering a red row shows its explanation, on any of its cells, through the view itself;
  // the note in the status bar stays meanwhile.
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  const QString note = window_->StatusText(2);
  auto* view = Find<QTableView>("标题列表框");
  for (int column : {0, 1, 3}) {
    QToolTip::hideText();
    const QPoint at = view->visualRect(Model()->index(1, column)).center();
    QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(QStringLiteral("GBK无法表示")), qPrintable(QToolTip::text()));
  }
  QTest::qWait(100);
  QCOMPARE(window_->StatusText(2), note);

  // 其他操作 → 去掉GBK无法表示的字符: the red rows lose those characters and their red.
  state_->titleList.AppendTitle("😀");
  Panel()->Model()->Flush();
  MenuItem(QStringLiteral("其他操作"), QStringLiteral("去掉GBK无法表示的字符"))->trigger();
  QCOMPARE(Cell(0, 1), QStringLiteral("普通标题"));
  QCOMPARE(Cell(1, 1), QStringLiteral("表情标题"));
  QCOMPARE(Cell(4, 1), QStringLiteral("生僻"));
  QVERIFY(!Marked(1) && !Marked(4));
  // A title of nothing else would become an empty row: it stays, red, for the seller to fix.
  QCOMPARE(Cell(2, 1), QStringLiteral("한국어"));
  QVERIFY(Marked(2) && Marked(6));
  QCOMPARE(window_->StatusText(2),
           QStringLiteral("已从2条标题中去掉GBK无法表示的字符；2条标题只含这些字符，未改动，请删除或改写"));
}

// Typed titles follow the import's line rules: blank lines are no titles, the others stay as
// typed (not trimmed).
void TitlesPageTest::manualEntrySkipsBlankLines() {
  Panel()->ShowManualEntry();
  QVERIFY(!Find<QWidget>("分组框7")->isHidden());
  auto* edit = Find<QPlainTextEdit>("标题列表_编辑框");
  auto* add = Find<QPushButton>("添加标题_按钮");
  edit->setPlainText(QStringLiteral("\n甲\n\n \t\u3000\n乙 <&>\t\n\n"));
  add->click();
  QCOMPARE(Model()->rowCount(), 2);
  QCOMPARE(Cell(0, 1), QStringLiteral("甲"));
  QCOMPARE(Cell(1, 0), QStringLiteral("2"));
  QCOMPARE(Cell(1, 1), QStringLiteral("乙 <&>\t"));
  QTRY_COMPARE(CountCaption(), QStringLiteral("共：2 条"));
  QCOMPARE(window_->StatusText(2), QStringLiteral("已添加2条标题"));
  // Once added, the box is empty: a second 添加 adds nothing twice.
  QVERIFY(edit->toPlainText().isEmpty());
  add->click();
  QCOMPARE(state_->titleList.RowCount(), size_t{2});
  // Nothing but blanks adds nothing and says why; the text stays for correcting.
  edit->setPlainText(QStringLiteral("  \n\u3000\n"));
  add->click();
  QCOMPARE(state_->titleList.RowCount(), size_t{2});
  QVERIFY(window_->StatusText(2).contains(QStringLiteral("空行不会添加")));
  QCOMPARE(edit->toPlainText(), QStringLiteral("  \n\u3000\n"));
  QVERIFY(!Find<QWidget>("分组框7")->isHidden());
  Find<QPushButton>("取消添加标题_按钮")->click();
  QVERIFY(Find<QWidget>("分组框7")->isHidden());
}

void TitlesPageTest::selectionFollowsBothWays() {
  for (int i = 0; i < 5; ++i) state_->titleList.AppendTitle("t" + std::to_string(i));
  Panel()->Model()->Flush();
  auto* view = Find<QTableView>("标题列表框");
  view->selectRow(3);
  QCOMPARE(state_->titleList.FirstSelected(), 3L);
  QCOMPARE(state_->titleList.CurrentTitle(), std::string("t3 "));
  // The description placeholders read the same list.
  QCOMPARE(state_->content.Titles()->CurrentTitle(), std::string("t3 "));
  // A worker (the publishing run) selects another row: the view follows.
  std::thread([&] { state_->titleList.SelectOnly(1); }).join();
  QTRY_VERIFY(view->selectionModel()->isRowSelected(1, {}));
  QVERIFY(!view->selectionModel()->isRowSelected(3, {}));
  // Rows appended from a worker arrive without a per-row update.
  std::thread([&] {
    for (int i = 0; i < 1000; ++i) state_->titleList.AppendTitle("w");
  }).join();
  QTRY_COMPARE(Model()->rowCount(), 1005);
}

void TitlesPageTest::deleteIsRefusedDuringARun() {
  for (int i = 0; i < 6; ++i) state_->titleList.AppendTitle("t" + std::to_string(i));
  Panel()->Model()->Flush();
  state_->titleList.SetSelected(1, true);
  state_->titleList.SetSelected(3, true);
  state_->PublishRunActive = true;
  QTest::mouseClick(Find<QPushButton>("删除选中_按钮"), Qt::LeftButton);
  QCOMPARE(testing::TakeShownTexts(),
           QStringList{QStringLiteral("请先停止发布，再进行删除操作！")});
  QCOMPARE(Model()->rowCount(), 6);
  state_->PublishRunActive = false;
  QTest::mouseClick(Find<QPushButton>("删除选中_按钮"), Qt::LeftButton);
  QCOMPARE(Model()->rowCount(), 4);
  // The rows are renumbered: 序号 never repeats after a deletion.
  QCOMPARE(Cell(1, 1), QStringLiteral("t2"));
  for (int row = 0; row < 4; ++row) QCOMPARE(Cell(row, 0), QString::number(row + 1));
  QTRY_COMPARE(CountCaption(), QStringLiteral("共：4 条"));
  // Rows written elsewhere (a configuration load) and a refresh from that thread.
  TitleListPanel* panel = Panel();
  std::thread([&] {
    std::string huge(100000, 'x');
    state_->titleList.AppendTitle(huge);
    panel->UpdateTitleCount();
  }).join();
  QTRY_COMPARE(CountCaption(), QStringLiteral("共：5 条"));
  QTRY_COMPARE(Model()->rowCount(), 5);
  QVERIFY(Cell(4, 1).size() < 5000);  // shown cut; the stored title stays whole
  QCOMPARE(state_->titleList.Title(4).size(), size_t{100000});
}

void TitlesPageTest::generatorButtonRunsAndRestores() {
  auto* button = Find<QPushButton>("加入标题列表_按钮");
  QTest::mouseClick(button, Qt::LeftButton);
  QCOMPARE(button->text(), QStringLiteral("正在处理"));
  QVERIFY(!button->isEnabled());
  QTRY_VERIFY(button->isEnabled());
  QCOMPARE(button->text(), QStringLiteral("加入标题"));
  QCOMPARE(state_->titleList.RowCount(), size_t{84});
  QCOMPARE(window_->StatusText(2), QStringLiteral("已生成 84 条，列表共 84 条"));
  QCOMPARE(CountCaption(), QStringLiteral("共：84条 "));
  QTRY_COMPARE(Model()->rowCount(), 84);
  QCOMPARE(Cell(0, 1), QStringLiteral("从北京火车站到麦当劳要多久"));
  // A second run adds nothing, and says so apart from the list's count.
  QTest::mouseClick(button, Qt::LeftButton);
  QTRY_VERIFY(button->isEnabled());
  QCOMPARE(state_->titleList.RowCount(), size_t{84});
  QCOMPARE(window_->StatusText(2), QStringLiteral("已生成 0 条，列表共 84 条"));
  // Over a list that held titles already, the new ones are counted apart.
  state_->titleList.Clear();
  for (int i = 0; i < 24; ++i) state_->titleList.AppendTitle("已有 " + std::to_string(i));
  QTest::mouseClick(button, Qt::LeftButton);
  QTRY_VERIFY(button->isEnabled());
  QCOMPARE(window_->StatusText(2), QStringLiteral("已生成 84 条，列表共 108 条"));
}

void TitlesPageTest::placeholderButtonsInsertAtTheCaretWithoutTheClipboard() {
  QGuiApplication::clipboard()->setText(QStringLiteral("剪贴板内容"));
  auto* pattern = Find<QLineEdit>("标题格式_编辑框");
  pattern->setText(QStringLiteral("买XY卖"));
  pattern->setSelection(1, 2);  // "XY" is replaced
  QTest::mouseClick(Find<QPushButton>("字符2_按钮"), Qt::LeftButton);
  QCOMPARE(pattern->text(), QStringLiteral("买【字符2】卖"));
  pattern->setCursorPosition(0);
  QTest::mouseClick(Find<QPushButton>("字符1_按钮"), Qt::LeftButton);
  QCOMPARE(pattern->text(), QStringLiteral("【字符1】买【字符2】卖"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("剪贴板内容"));
}

// The pages include the embedded browsers: keep their profile out of the real user folders.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  TitlesPageTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "titles_page_test.moc"

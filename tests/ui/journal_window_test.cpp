// The window "发布记录" as the seller meets it: opened by the button on the publishing page of
// the started program, over a journal of a few entries spread over the last weeks. Its filters
// (dates, outcome, text as typed) choose the rows and the count, the export writes exactly the
// rows shown as a spreadsheet file, a double-click shows the whole entry, the chart's bars are the
// journal's day counts, 核对上线 asks for the period shown, and clearing asks before it empties
// (the log of the runs, shown under 运行日志, with it).
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include "journal/JournalStore.h"
#include "journal/RunLog.h"
#include "journal/ui/JournalChart.h"
#include "journal/ui/JournalModel.h"
#include "journal/ui/JournalService.h"
#include "journal/ui/JournalWindow.h"
#include "journal/ui/LastPublicationTips.h"
#include "journal/ui/RunLogWindow.h"
#include "shell/Dialogs.h"
#include "support/WaitUntil.h"
#include "support/ui/UiSupport.h"
#include "titles/TitleList.h"
#include "ui/program_support.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::Program;
using orvanta::testing::TempDir;
using orvanta::testing::WaitUntil;

namespace {

// Seconds in a day, the unit of the times Entry works out back from the current clock.
constexpr std::int64_t kDay = 86400;

// Builds one journal entry dated a number of whole days before now. Relative dates keep the
// fixture inside or outside the 30 day filter whatever day the test runs.
JournalEntry Entry(int daysAgo, JournalOutcome outcome, const char* title, const char* reason = "",
                   const char* offerId = "") {
  JournalEntry e;
  e.timeUtc = QDateTime::currentSecsSinceEpoch() - daysAgo * kDay;
  e.configuration = "默认配置";
  e.account = "演示账号";
  e.rowNumber = 7;
  e.title = title;
  e.publishType = "供应信息";
  e.outcome = outcome;
  e.reason = reason;
  // An uncertain outcome carries no HTTP status, so it gets 0, and the other outcomes get 200.
  e.httpStatus = outcome == JournalOutcome::kUncertain ? 0 : 200;
  e.elapsedMs = 1234;
  e.offerId = offerId;
  // Only kSucceeded gets an answer text, and kConfirmedOnList stays without one. The markup is
  // deliberate: the double-click test looks for the h2 tag in the detail text.
  e.answerExcerpt = outcome == JournalOutcome::kSucceeded
                        ? std::string("<h2 class=\"ok\">恭喜您，信息发布成功</h2><p>信息编号：") +
                              offerId + "</p>"
                        : std::string();
  return e;
}

// Newest first as the table shows them; the last one lies outside the last 30 days.
const std::vector<JournalEntry>& Fixture() {
  using O = JournalOutcome;
  // The list itself runs from the oldest entry to the newest, which is the order it is appended
  // in. Today's two entries can carry the same second, and the tests expect the one listed last,
  // 红色 连衣裙, to be shown first, so keep their order.
  static const std::vector<JournalEntry> entries = {
      Entry(40, O::kSucceeded, "旧款 羊毛衫", "", "900"),
      Entry(3, O::kConfirmedOnList, "黑色 直筒裤", "", "2002"),
      Entry(1, O::kUncertain, "绿色 风衣外套"),
      Entry(0, O::kFailed, "蓝色 纯棉T恤", "标题信息内容重复"),
      Entry(0, O::kSucceeded, "红色 连衣裙", "", "1001"),
  };
  return entries;
}

}  // namespace

class JournalWindowTest : public QObject {
  Q_OBJECT

 private:
  // Declared before program_, which is built over this directory, so the directory object outlives
  // the program.
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<Program> program_;
  // Not owned: the window is a child of the program's main window. It stays null until
  // theButtonOpensTheLast30Days has found it.
  JournalWindow* window_ = nullptr;

  template <class W>
  W* Find(const char* name) {
    return orvanta::testing::RequireChild<W>(*window_, name);
  }
  QString CountText() { return Find<QLabel>("发布记录_条数_标签")->text(); }
  // Waits for the count of the filter the controls describe now.
  bool Settled() {
    return WaitUntil(
        [this] {
          return window_->Model().Filter() == window_->CurrentFilter() &&
                 !window_->Model().Counting() &&
                 CountText() == QStringLiteral("共 %1 条").arg(window_->Model().Count());
        },
        10000);
  }
  QStringList ShownTitles() {
    QStringList titles;
    JournalModel& model = window_->Model();
    for (int r = 0; r < model.rowCount(); ++r) {
      const QModelIndex cell = model.index(r, 4);
      (void)model.data(cell);  // asks for the row's block
      if (!WaitUntil([&] { return model.RowAt(r).has_value(); }, 10000)) return {"(not read)"};
      titles << model.data(cell).toString();
    }
    return titles;
  }
  void ResetFilters() {
    Find<QLineEdit>("发布记录_搜索_编辑框")->clear();
    Find<QComboBox>("发布记录_结果_组合框")->setCurrentIndex(0);
    Find<QDateEdit>("发布记录_开始日期")->setDate(QDate::currentDate().addDays(-29));
    Find<QDateEdit>("发布记录_结束日期")->setDate(QDate::currentDate());
    QVERIFY(Settled());
  }

 private slots:
  // The order matters: the demo database must exist before the program is built over it, and the
  // journal must be in place and filled before Start, so the program starts with the entries
  // already there.
  void initTestCase() {
    orvanta::ui::testing::SuppressMessages(true);
    dir_ = std::make_unique<TempDir>();
    QVERIFY(orvanta::testing::BuildDemoDatabase(dir_->Path()));
    program_ = std::make_unique<Program>(*dir_);
    // The journal shares the database file of the configuration store.
    program_->state.journal =
        std::make_unique<JournalStore>(program_->state.configStore->DatabasePath());
    QVERIFY(program_->state.journal->Append(Fixture()));
    QVERIFY(program_->Start());
  }
  // From here on window_ must not be used, since the window it points to belongs to the program.
  void cleanupTestCase() { program_.reset(); }

  void theButtonOpensTheLast30Days() {
    auto* button = program_->Find<QPushButton>("发布记录_按钮");
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("发布记录"));
    button->click();
    window_ = program_->Window().findChild<JournalWindow*>(QStringLiteral("发布记录_窗口"));
    QVERIFY(window_);
    QVERIFY(window_->isVisible());
    QCOMPARE(window_->windowTitle(), QStringLiteral("发布记录"));
    QVERIFY(Settled());
    QCOMPARE(CountText(), QStringLiteral("共 4 条"));
    QCOMPARE(ShownTitles(),
             (QStringList{"红色 连衣裙", "蓝色 纯棉T恤", "绿色 风衣外套", "黑色 直筒裤"}));
    const auto row = window_->Model().RowAt(1);
    QVERIFY(row);
    const QStringList cells = [&] {
      QStringList c;
      for (int i = 0; i < JournalModel::kColumnCount; ++i) c << JournalCellText(*row, i);
      return c;
    }();
    QCOMPARE(cells.mid(1), (QStringList{"默认配置", "演示账号", "7", "蓝色 纯棉T恤", "供应信息",
                                        "失败", "标题信息内容重复", "200", "1234", "", ""}));
    QCOMPARE(cells[0], QDateTime::fromSecsSinceEpoch(row->entry.timeUtc)
                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // 序号 is the row's place when it was posted; its header says so.
    QVERIFY(window_->Model().headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString().contains(
        QStringLiteral("发布时该标题在标题列表中的行号")));
    // A second press brings the same window forward.
    button->click();
    QCOMPARE(program_->Window().findChildren<JournalWindow*>().size(), 1);
  }

  // Each row is one run of the test below. The days count back from today and both ends are
  // included, so 29 to 0 covers 30 days and 3 to 3 covers a single day.
  void filtersChooseTheRowsAndTheCount_data() {
    QTest::addColumn<int>("fromDaysAgo");
    QTest::addColumn<int>("toDaysAgo");
    QTest::addColumn<int>("outcome");  // index of the combo: 全部/成功/失败/不确定/核对后成功
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("失败") << 29 << 0 << 2 << "" << QStringList{"蓝色 纯棉T恤"};
    QTest::newRow("核对后成功") << 29 << 0 << 4 << "" << QStringList{"黑色 直筒裤"};
    QTest::newRow("成功 is only 成功") << 29 << 0 << 1 << "" << QStringList{"红色 连衣裙"};
    QTest::newRow("from 40 days ago")
        << 40 << 0 << 1 << "" << QStringList{"红色 连衣裙", "旧款 羊毛衫"};
    // Any outcome, but ending yesterday, which drops both of today's entries.
    QTest::newRow("up to yesterday")
        << 29 << 1 << 0 << "" << QStringList{"绿色 风衣外套", "黑色 直筒裤"};
    QTest::newRow("one day") << 3 << 3 << 0 << "" << QStringList{"黑色 直筒裤"};
    QTest::newRow("text in a title") << 29 << 0 << 0 << "色 连" << QStringList{"红色 连衣裙"};
    QTest::newRow("text in a reason") << 29 << 0 << 0 << "重复" << QStringList{"蓝色 纯棉T恤"};
    // The entry with this offer ID is 40 days old, so the period has to reach back that far.
    QTest::newRow("text in an offer ID") << 40 << 0 << 0 << "900" << QStringList{"旧款 羊毛衫"};
    QTest::newRow("ASCII without case") << 29 << 0 << 0 << "t恤" << QStringList{"蓝色 纯棉T恤"};
    // As an SQL LIKE wildcard, % would match every entry. Taken literally it matches none, since
    // no entry contains one.
    QTest::newRow("a % is a character") << 29 << 0 << 0 << "%" << QStringList{};
    // 红色 matches only a success while the outcome asks for failures, so the two conditions
    // together leave nothing.
    QTest::newRow("text and outcome") << 29 << 0 << 2 << "红色" << QStringList{};
  }
  void filtersChooseTheRowsAndTheCount() {
    QFETCH(int, fromDaysAgo);
    QFETCH(int, toDaysAgo);
    QFETCH(int, outcome);
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    ResetFilters();
    // Typed first: the text applies once the typing pauses, or with the next other change.
    Find<QLineEdit>("发布记录_搜索_编辑框")->insert(text);
    // The start date moves before the end date. ResetFilters left the end at today, so the start
    // never lies after the end on the way.
    Find<QDateEdit>("发布记录_开始日期")->setDate(QDate::currentDate().addDays(-fromDaysAgo));
    Find<QDateEdit>("发布记录_结束日期")->setDate(QDate::currentDate().addDays(-toDaysAgo));
    Find<QComboBox>("发布记录_结果_组合框")->setCurrentIndex(outcome);
    QVERIFY(Settled());
    QCOMPARE(CountText(), QStringLiteral("共 %1 条").arg(titles.size()));
    QCOMPARE(ShownTitles(), titles);
  }

  void typingAloneFiltersOnceItPauses() {
    ResetFilters();
    Find<QLineEdit>("发布记录_搜索_编辑框")->insert(QStringLiteral("风衣"));
    // No event loop has run since the insert, so a filter applied directly on the text change
    // would already show here. The pause itself passes inside Settled().
    QVERIFY(window_->Model().Filter().text.empty());  // not on every key
    QVERIFY(Settled());
    QCOMPARE(ShownTitles(), QStringList{"绿色 风衣外套"});
  }

  void theExportWritesTheRowsShown() {
    ResetFilters();
    Find<QComboBox>("发布记录_结果_组合框")->setCurrentIndex(1);  // 成功
    QVERIFY(Settled());
    const QString path = QString::fromStdString(dir_->File("导出.csv"));
    // The spy exists before the click and serves both exports, so the first result is at index 0
    // and the second at index 1.
    QSignalSpy finished(window_, &JournalWindow::exportFinished);
    // Supplies the path the export would otherwise ask the seller for.
    orvanta::ui::testing::SetNextFileName(path);
    Find<QPushButton>("导出CSV_按钮")->click();
    // wait() only sees a signal that arrives after it is called, so this relies on the export
    // finishing from the event loop and not within click().
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding of the
    // Chinese text. The three bytes are cut off before the lines are split.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines =
        QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);  // the header and the one success of the last 30 days
    for (const char* column : {"时间", "标题", "结果", "信息编号"})
      QVERIFY2(lines[0].contains(QString::fromUtf8(column)), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QStringLiteral("红色 连衣裙")) &&
                 lines[1].contains(QStringLiteral("1001")),
             qPrintable(lines[1]));

    // A file that cannot be written: the seller is told, in Chinese.
    (void)orvanta::ui::testing::TakeShownTexts();
    orvanta::ui::testing::SetNextFileName(QString::fromStdString(dir_->File("无此目录/x.csv")));
    Find<QPushButton>("导出CSV_按钮")->click();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.at(1).at(0).toBool(), false);
    const QStringList shown = orvanta::ui::testing::TakeShownTexts();
    QVERIFY(!shown.isEmpty() && shown.last().startsWith(QStringLiteral("导出失败：")));
  }

  void aDoubleClickShowsTheWholeEntry() {
    ResetFilters();
    (void)ShownTitles();  // every block read
    auto* table = Find<QTableView>("发布记录_表格");
    // visualRect gives viewport coordinates, which is why the clicks below go to the viewport and
    // not to the table. Row 0 is 红色 连衣裙, the only entry in the period with an answer text.
    const QRect cell = table->visualRect(window_->Model().index(0, 4));
    QVERIFY(cell.isValid());
    // As a hand does it: the press that selects, then the second one.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QDialog* detail = nullptr;
    QVERIFY(WaitUntil(
        [&] {
          detail = window_->findChild<QDialog*>(QStringLiteral("发布记录详情_对话框"));
          return detail != nullptr;
        },
        10000));
    auto* text = detail->findChild<QPlainTextEdit*>(QStringLiteral("发布记录详情_编辑框"));
    QVERIFY(text && text->isReadOnly());
    const QString shown = text->toPlainText();
    for (const QString& part : {QStringLiteral("标题：红色 连衣裙"), QStringLiteral("结果：成功"),
                                QStringLiteral("信息编号：1001"), QStringLiteral("HTTP状态：200"),
                                // The answer as text, its markup shown and not rendered.
                                QStringLiteral("<h2 class=\"ok\">恭喜您，信息发布成功</h2>")}) {
      QVERIFY2(shown.contains(part), qPrintable(part));
    }
    detail->close();
  }

  void theChartsBarsAreTheJournalsDayCounts() {
    JournalChart& chart = window_->Chart();
    // Created before Refresh so that the signal is recorded however soon it comes.
    QSignalSpy refreshed(&chart, &JournalChart::refreshed);
    chart.Refresh();
    QVERIFY(refreshed.wait(10000));
    auto* view = Find<QChartView>("发布记录_图表");
    auto* series = qobject_cast<QBarSeries*>(view->chart()->series().value(0));
    QVERIFY(series);
    QCOMPARE(series->barSets().size(), 2);
    QBarSet* ok = series->barSets()[0];
    QBarSet* failed = series->barSets()[1];
    QCOMPARE(ok->label(), QStringLiteral("成功"));
    QCOMPARE(failed->label(), QStringLiteral("失败"));
    QCOMPARE(ok->count(), JournalChart::kDays);
    // Expected from the fixture itself: 成功 and 核对后成功 are successes, 不确定 neither.
    std::vector<int> wantOk(JournalChart::kDays), wantFailed(JournalChart::kDays);
    wantOk[29] = 1;      // today: 红色 连衣裙
    wantFailed[29] = 1;  // today: 蓝色 纯棉T恤
    wantOk[26] = 1;      // 3 days ago: 黑色 直筒裤
    for (int d = 0; d < JournalChart::kDays; ++d) {
      QCOMPARE(int(ok->at(d)), wantOk[d]);
      QCOMPARE(int(failed->at(d)), wantFailed[d]);
    }
  }

  void liveCheckAsksForThePeriodShown() {
    ResetFilters();
    Find<QComboBox>("发布记录_结果_组合框")->setCurrentIndex(2);
    Find<QLineEdit>("发布记录_搜索_编辑框")->insert(QStringLiteral("蓝色"));
    QVERIFY(Settled());
    QSignalSpy asked(window_, &JournalWindow::liveCheckRequested);
    Find<QPushButton>("核对上线_按钮")->click();
    QCOMPARE(asked.size(), 1);
    // The program's own check hears the press: not logged in to the marketplace here, it
    // refuses in the window's own line (the window covers the status bar) and opens the login
    // window instead of collecting anything. The portal is not asked for.
    QCOMPARE(Find<QLabel>("发布记录_提示_标签")->text(),
             QStringLiteral("无法核对上线：请先登录阿里巴巴账号，登录后再点一次"));
    QVERIFY(orvanta::ui::testing::TakeShownTexts().isEmpty());
    QWidget* login = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == QStringLiteral("LoginWindow") && w->isVisible()) login = w;
    }
    QVERIFY(login);
    login->close();
    const auto period = asked.at(0).at(0).value<JournalFilter>();
    QCOMPARE(period.fromUtc, window_->CurrentFilter().fromUtc);
    QCOMPARE(period.toUtc, window_->CurrentFilter().toUtc);
    QVERIFY(period.outcomes.empty());
    QVERIFY(period.text.empty());

    // The check's marks show once it asks the window to read them.
    ResetFilters();
    (void)ShownTitles();
    const auto row = window_->Model().RowAt(0);
    QVERIFY(row);
    QVERIFY(program_->state.journal->MarkLive(row->id, LiveState::kOnline, ""));
    window_->ShowLiveMarks();
    QVERIFY(WaitUntil(
        [&] {
          (void)window_->Model().data(window_->Model().index(0, 11));
          return window_->Model().data(window_->Model().index(0, 11)).toString() ==
                 QStringLiteral("已上线");
        },
        10000));
  }

  // What a run hands the program's journal shows in the open window; a write that fails is
  // said in the status bar and keeps its entries.
  void newEntriesShowAndAFailedWriteIsTold() {
    ResetFilters();
    // Taken under the reset filter, which an entry dated today passes, so the count must rise by
    // exactly one without any control being touched.
    const qint64 before = window_->Model().Count();
    auto* service = program_->Window().findChild<JournalService*>(QStringLiteral("JournalService"));
    QVERIFY(service);
    service->Sink()(Entry(0, JournalOutcome::kSucceeded, "刚刚发布的 新品", "", "3003"));
    QVERIFY(WaitUntil([&] { return CountText() == QStringLiteral("共 %1 条").arg(before + 1); },
                      10000));
    QCOMPARE(ShownTitles().value(0), QStringLiteral("刚刚发布的 新品"));

    // A store over a database file that was never created, so writing to it fails. It is declared
    // outside the block below so that it outlives the service using it.
    JournalStore broken(dir_->File("没有这个文件.db"));
    {
      JournalService failing(program_->Window(), broken);
      failing.Sink()(Entry(0, JournalOutcome::kFailed, "写不进去的记录"));
      QVERIFY(WaitUntil(
          [&] {
            // The write is reported some time after Sink returns, so the status text is polled.
            return program_->Window().StatusText(2).startsWith(
                QStringLiteral("发布记录写入失败："));
          },
          10000));
      QVERIFY2(program_->Window().StatusText(2).endsWith(QStringLiteral("（1 条等待重试）")),
               qPrintable(program_->Window().StatusText(2)));
      // The entry that could not be written stays queued, matching the one waiting entry named in
      // the status bar.
      QCOMPARE(failing.Pending(), size_t(1));
    }
  }

  // Only failed rows say what their title's last publication came to.
  void aFailedTitleRowShowsItsLastEntry() {
    TitleList& list = program_->state.titleList;
    list.Clear();
    for (const char* title : {"蓝色 纯棉T恤", "红色 连衣裙", "没有记录的标题"})
      list.AppendTitle(title);
    list.SetStatus(0, "发布失败[原因]:标题信息内容重复");
    list.SetStatus(1, "发布成功");
    list.SetStatus(2, "发布失败[原因]:未知！");
    auto* view = program_->Find<QTableView>("标题列表框");
    QVERIFY(view);
    QAbstractItemModel* model = view->model();
    QVERIFY(WaitUntil([&] { return model->rowCount() == 3; }, 10000));
    auto tip = [&](int row) {
      return model->data(model->index(row, 3), Qt::ToolTipRole).toString();
    };
    const QString reading = QString::fromUtf8(LastPublicationTips::kReadingText);
    // The journal is read off the GUI thread: the first hover says so, the answer follows.
    QVERIFY2(tip(0).contains(reading), qPrintable(tip(0)));
    QVERIFY(WaitUntil([&] { return !tip(0).contains(reading); }, 10000));
    const QString failed = tip(0);
    const auto entry = program_->state.journal->LastOfTitle("蓝色 纯棉T恤");
    QVERIFY(entry.HasValue());
    for (const QString& part :
         {QStringLiteral("最近发布记录："),
          QStringLiteral("时间：") + JournalLocalTime(entry->entry.timeUtc),
          QStringLiteral("结果：失败"), QStringLiteral("原因：标题信息内容重复"),
          QStringLiteral("HTTP状态：200")}) {
      QVERIFY2(failed.contains(part), qPrintable(failed));
    }
    QVERIFY2(!tip(1).contains(QStringLiteral("最近发布记录")), qPrintable(tip(1)));
    QVERIFY(WaitUntil([&] { return !tip(2).contains(reading); }, 10000));
    QVERIFY2(!tip(2).contains(QStringLiteral("最近发布记录")), qPrintable(tip(2)));

    // A tooltip up over the row when the answer comes shows it where the mouse rests; a new
    // entry of the title is what the next one says.
    auto* service = program_->Window().findChild<JournalService*>(QStringLiteral("JournalService"));
    QVERIFY(service);
    service->Sink()(Entry(0, JournalOutcome::kFailed, "蓝色 纯棉T恤", "图片不足：分组只有 1 张"));
    QVERIFY(WaitUntil([&] { return tip(0).contains(QStringLiteral("图片不足")); }, 10000));
    QWidget* viewport = view->viewport();
    QSignalSpy written(service, &JournalService::entriesWritten);
    service->Sink()(Entry(0, JournalOutcome::kFailed, "没有记录的标题", "新的原因"));
    QVERIFY(written.wait(10000));
    const QPoint at = view->visualRect(model->index(2, 3)).center();
    QCursor::setPos(viewport->mapToGlobal(at));
    QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &hover);
    QVERIFY2(QToolTip::text().contains(reading), qPrintable(QToolTip::text()));
    QVERIFY(
        WaitUntil([&] { return QToolTip::text().contains(QStringLiteral("新的原因")); }, 10000));
    QToolTip::hideText();
    list.Clear();
  }

  void clearingAsksFirstAndEmptiesTheJournal() {
    ResetFilters();
    const std::int64_t before = program_->state.journal->Count({}).Value();
    QVERIFY(before > 0);
    orvanta::ui::testing::SetNextAnswer(QMessageBox::No);
    Find<QPushButton>("清空记录_按钮")->click();
    QCOMPARE(orvanta::ui::testing::TakeShownTexts(),
             QStringList{QStringLiteral("确定要清空全部发布记录吗？")});
    QCOMPARE(program_->state.journal->Count({}).Value(), before);

    RunLogStore runs(program_->state.configStore->DatabasePath());
    QVERIFY(runs.Append(std::vector{RunEvent{1, "默认配置", "演示账号", RunEventKind::kEnded,
                                             "发布结束：成功 1，失败 0，跳过 0"}}));
    Find<QPushButton>("运行日志_按钮")->click();
    auto* log = Find<RunLogWindow>("运行日志_窗口");
    auto* logRows = Find<QTableWidget>("运行日志_表格");
    QVERIFY(WaitUntil([&] { return logRows->rowCount() == 1; }, 10000));
    QCOMPARE(logRows->item(0, 4)->text(), QStringLiteral("发布结束：成功 1，失败 0，跳过 0"));

    QSignalSpy cleared(window_, &JournalWindow::cleared);
    QSignalSpy logShown(log, &RunLogWindow::shown);
    QSignalSpy charted(&window_->Chart(), &JournalChart::refreshed);
    orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
    Find<QPushButton>("清空记录_按钮")->click();
    QVERIFY(cleared.wait(10000));
    QCOMPARE(program_->state.journal->Count({}).Value(), std::int64_t(0));
    QVERIFY(WaitUntil([&] { return CountText() == QStringLiteral("共 0 条"); }, 10000));
    QVERIFY(charted.size() > 0 || charted.wait(10000));
    for (const JournalDayCount& day : window_->Chart().Counts()) {
      QCOMPARE(day.successes + day.failures, 0);
    }
    // The open log of the runs reads again and is empty too.
    QVERIFY(logShown.size() > 0 || logShown.wait(10000));
    QCOMPARE(logRows->rowCount(), 0);
    QCOMPARE(Find<QLabel>("运行日志_提示_标签")->text(), QStringLiteral("还没有运行日志"));
  }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(JournalWindowTest)
#include "journal_window_test.moc"

#include "journal/ui/JournalWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "journal/ui/JournalChart.h"
#include "journal/ui/JournalDetail.h"
#include "journal/ui/JournalModel.h"
#include "journal/ui/RunLogWindow.h"
#include "platform/Database.h"
#include "shell/Dialogs.h"
#include "shell/NamedWidgets.h"

namespace orvanta::ui {
namespace {

// The combo's items; index 0 is every outcome.
constexpr JournalOutcome kOutcomes[] = {JournalOutcome::kSucceeded, JournalOutcome::kFailed,
                                        JournalOutcome::kUncertain,
                                        JournalOutcome::kConfirmedOnList,
                                        JournalOutcome::kUnfinished,
                                        JournalOutcome::kSkipped};

// Midnight in the machine's time zone, as seconds since the epoch.
std::int64_t StartOfLocalDay(const QDate& date) {
  return date.startOfDay().toSecsSinceEpoch();
}

}  // namespace

JournalWindow::JournalWindow(JournalStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store) {
  // Lets the filter travel as a signal argument through queued connections, as liveCheckRequested
  // carries one.
  qRegisterMetaType<orvanta::JournalFilter>();
  setObjectName(QStringLiteral("发布记录_窗口"));
  setWindowTitle(QStringLiteral("发布记录"));
  model_ = new JournalModel(store, this);
  chart_ = new JournalChart(store, this);
  // Has to come after the model and chart, which it places in the layout, and before the
  // connections below, which need message_.
  BuildControls();
  connect(model_, &JournalModel::countChanged, this, &JournalWindow::ShowCount);
  connect(model_, &JournalModel::readFailed, message_, &QLabel::setText);
  connect(chart_, &JournalChart::readFailed, message_, &QLabel::setText);
  resize(1240, 780);
}

JournalWindow::~JournalWindow() {
  // Completion steps touch the labels and buttons, so the workers are stopped before the child
  // widgets are destroyed.
  workers_.StopAll();
}

void JournalWindow::BuildControls() {
  auto* column = new QVBoxLayout(this);

  auto* filters = new QHBoxLayout;
  const QDate today = QDate::currentDate();
  from_ = Named<QDateEdit>("发布记录_开始日期", this);
  to_ = Named<QDateEdit>("发布记录_结束日期", this);
  rangeDay_ = today;
  from_->setDate(today.addDays(-(JournalChart::kDays - 1)));
  to_->setDate(today);
  for (QDateEdit* edit : {from_, to_}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  }
  filters->addWidget(Named<QLabel>("发布记录_日期_标签", "日期：", this));
  filters->addWidget(from_);
  filters->addWidget(Named<QLabel>("发布记录_至_标签", "至", this));
  filters->addWidget(to_);
  filters->addSpacing(12);
  filters->addWidget(Named<QLabel>("发布记录_结果_标签", "结果：", this));
  outcome_ = Named<QComboBox>("发布记录_结果_组合框", this);
  outcome_->addItem(QStringLiteral("全部"));
  for (JournalOutcome o : kOutcomes) outcome_->addItem(QString::fromUtf8(JournalOutcomeText(o)));
  filters->addWidget(outcome_);
  filters->addSpacing(12);
  filters->addWidget(Named<QLabel>("发布记录_搜索_标签", "搜索：", this));
  text_ = Named<QLineEdit>("发布记录_搜索_编辑框", this);
  text_->setPlaceholderText(QStringLiteral("标题、原因、配置、账号或信息编号"));
  text_->setClearButtonEnabled(true);
  filters->addWidget(text_, 1);
  count_ = Named<QLabel>("发布记录_条数_标签", "共 0 条", this);
  filters->addWidget(count_);
  column->addLayout(filters);

  table_ = Named<QTableView>("发布记录_表格", this);
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  // Fixed sizes: sizing to contents would read every row of a million.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(22);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  table_->horizontalHeader()->setStretchLastSection(true);
  const int widths[JournalModel::kColumnCount] = {140, 80,  90, 50, 220, 70,
                                                  70,  160, 70, 80, 100, 70};
  for (int c = 0; c < JournalModel::kColumnCount; ++c) table_->setColumnWidth(c, widths[c]);

  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("发布记录_分隔条"));
  split->addWidget(table_);
  split->addWidget(chart_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setSizes({440, 280});
  column->addWidget(split, 1);

  auto* buttons = new QHBoxLayout;
  export_ = Named<QPushButton>("导出CSV_按钮", "导出CSV", this);
  clear_ = Named<QPushButton>("清空记录_按钮", "清空记录", this);
  liveCheck_ = Named<QPushButton>("核对上线_按钮", "核对上线", this);
  liveCheck_->setToolTip(QStringLiteral("在商品列表中核对所选日期内的记录是否已上线"));
  message_ = Named<QLabel>("发布记录_提示_标签", "", this);
  buttons->addWidget(export_);
  buttons->addWidget(clear_);
  buttons->addWidget(liveCheck_);
  resendSelected_ = Named<QPushButton>("重新发布选中_按钮", "重新发布选中", this);
  resendFailed_ = Named<QPushButton>("重新发布全部失败_按钮", "重新发布全部失败", this);
  resendFailed_->setToolTip(
      QStringLiteral("把当前筛选中的失败记录的标题选中，下次开始发布时重新发布"));
  buttons->addWidget(resendSelected_);
  buttons->addWidget(resendFailed_);
  runLogButton_ = Named<QPushButton>("运行日志_按钮", "运行日志", this);
  runLogButton_->setToolTip(QStringLiteral("查看每次发布的开始、暂停、继续、结束和未能发出的通知"));
  runLogButton_->setVisible(false);
  buttons->addWidget(runLogButton_);
  buttons->addWidget(message_, 1);
  column->addLayout(buttons);

  textDelay_ = new QTimer(this);
  textDelay_->setSingleShot(true);
  textDelay_->setInterval(kTextDelayMs);
  connect(textDelay_, &QTimer::timeout, this, &JournalWindow::ApplyFilter);
  connect(text_, &QLineEdit::textChanged, textDelay_, qOverload<>(&QTimer::start));
  for (QDateEdit* edit : {from_, to_}) {
    connect(edit, &QDateEdit::dateChanged, this, [this] {
      if (rangeDay_.isValid() && (to_->date() != rangeDay_ ||
                                  from_->date() != rangeDay_.addDays(-(JournalChart::kDays - 1))))
        rangeDay_ = QDate();
      ApplyFilter();
    });
  }
  connect(outcome_, &QComboBox::currentIndexChanged, this, &JournalWindow::ApplyFilter);
  connect(export_, &QPushButton::clicked, this, &JournalWindow::ExportCsv);
  connect(clear_, &QPushButton::clicked, this, &JournalWindow::ClearJournal);
  connect(liveCheck_, &QPushButton::clicked, this, [this] {
    JournalFilter period = CurrentFilter();
    period.outcomes.clear();
    period.text.clear();
    emit liveCheckRequested(period);
  });
  connect(resendSelected_, &QPushButton::clicked, this, [this] {
    const ResendChoice choice = SelectedChoice();
    if (choice.positions.empty()) {
      message_->setText(QStringLiteral("请先在表格中选中要重新发布的记录"));
      return;
    }
    emit resendRequested(choice);
  });
  connect(resendFailed_, &QPushButton::clicked, this, [this] {
    emit resendRequested(ResendChoice{model_->Filter(), {}});
  });
  connect(runLogButton_, &QPushButton::clicked, this, [this] {
    if (!runLog_) return;
    if (!runLogWindow_) runLogWindow_ = new RunLogWindow(runLog_, this);
    runLogWindow_->Open();
  });
  connect(table_, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { OpenDetail(index.row()); });
}

void JournalWindow::SetRunLog(std::shared_ptr<RunLogStore> log) {
  runLog_ = std::move(log);
  runLogButton_->setVisible(runLog_ != nullptr);
}

JournalFilter JournalWindow::CurrentFilter() const {
  JournalFilter filter;
  filter.fromUtc = StartOfLocalDay(from_->date());
  // The end date is a whole day: up to the start of the next one.
  filter.toUtc = StartOfLocalDay(to_->date().addDays(1));
  // Index 0, or -1 for no selection, leaves the outcome set empty, which stands for every outcome.
  // Index 2 picks kOutcomes[1], the failures.
  const int o = outcome_->currentIndex();
  if (o > 0 && o <= static_cast<int>(std::size(kOutcomes)))
    filter.outcomes.insert(kOutcomes[o - 1]);
  filter.text = text_->text().trimmed().toStdString();
  return filter;
}

ResendChoice JournalWindow::SelectedChoice() const {
  ResendChoice choice{model_->Filter(), {}};
  for (const QItemSelectionRange& range : table_->selectionModel()->selection())
    choice.positions.emplace_back(range.top(), range.bottom());
  std::sort(choice.positions.begin(), choice.positions.end());
  return choice;
}

// Moves an untouched default range on when the day has changed since it was set, as in a window
// left open past midnight. It only changes the fields; the caller starts the read.
void JournalWindow::FollowToday() {
  const QDate today = QDate::currentDate();
  if (!rangeDay_.isValid() || rangeDay_ == today) return;
  rangeDay_ = today;
  // Without the blockers, the first setDate would run the dateChanged handler while to_ still
  // holds the old day. The handler would take that for a range chosen by the user, clear rangeDay_
  // and start a read with half-changed dates.
  const QSignalBlocker a(from_), b(to_);
  from_->setDate(today.addDays(-(JournalChart::kDays - 1)));
  to_->setDate(today);
}

void JournalWindow::Open() {
  FollowToday();
  Refresh();
  // raise and activateWindow bring a window that is already open to the front.
  show();
  raise();
  activateWindow();
}

void JournalWindow::Refresh() {
  FollowToday();
  // New entries during a run must not throw the seller back to the top of what they read.
  if (model_->Filter() == CurrentFilter()) keepScroll_ = table_->verticalScrollBar()->value();
  // Counts anew even if the filter is unchanged, which is how new entries come in; ShowCount then
  // uses the saved position.
  model_->SetFilter(CurrentFilter());
  // The chart covers its own last kDays days, whatever the filter fields say.
  chart_->Refresh();
}

// Reads the same filter again and keeps the scroll position; the chart is not read again.
void JournalWindow::ShowLiveMarks() {
  keepScroll_ = table_->verticalScrollBar()->value();
  model_->Reload();
}

void JournalWindow::ShowStatusLine(const QString& text) {
  message_->setText(text);
}

void JournalWindow::ApplyFilter() {
  // A changed filter shows other rows, so the old scroll position means nothing and the table is
  // not moved back to it.
  keepScroll_ = -1;
  textDelay_->stop();  // a date or outcome change takes the typed text along
  model_->SetFilter(CurrentFilter());
}

void JournalWindow::ShowCount(qint64 count) {
  count_->setText(QStringLiteral("共 %1 条").arg(count));
  // The model emits countChanged after its reset has ended, so the position is restored on the new
  // rows. It is then set to -1, so it serves one count only.
  if (keepScroll_ >= 0) table_->verticalScrollBar()->setValue(keepScroll_);
  keepScroll_ = -1;
}

void JournalWindow::OpenDetail(int row) {
  const std::optional<JournalRow> shown = model_->RowAt(row);
  if (!shown) return;  // still a placeholder
  // The page rows leave the answer excerpt out; the dialog reads the whole entry.
  auto result = std::make_shared<std::optional<DbResult<JournalRow>>>();
  JournalStore* store = &store_;
  try {
    // Asks by id, not by row position: a reload in the meantime can put another entry at the same
    // position.
    workers_.Start(
        [store, id = shown->id, result](std::stop_token) { *result = store->Entry(id); }, this,
        [this, result] {
          if (!*result) return;
          if ((*result)->HasValue()) {
            ShowJournalDetail(this, (*result)->Value());
          } else if ((*result)->IsMissing()) {
            // The entry was deleted after its row had been cached.
            message_->setText(QStringLiteral("该记录已不存在"));
          } else {
            message_->setText(QStringLiteral("读取发布记录失败：") +
                              QString::fromStdString(DescribeForSeller((*result)->Error())));
          }
        });
  } catch (const std::system_error&) {
    message_->setText(QStringLiteral("读取发布记录失败：无法启动读取线程"));
  }
}

void JournalWindow::ExportCsv() {
  const QString path = AskSaveFileName(
      this, QStringLiteral("导出CSV"),
      QDir::home().filePath(QStringLiteral("发布记录_%1.csv")
                                .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))),
      QStringLiteral("CSV 文件 (*.csv)"));
  // An empty path means the dialog was cancelled.
  if (path.isEmpty()) return;
  // Stays disabled until the completion step, so a second export cannot start alongside this one.
  export_->setEnabled(false);
  message_->setText(QStringLiteral("正在导出..."));
  // Shared by both steps; left empty, it means success.
  auto failure = std::make_shared<QString>();
  JournalStore* store = &store_;
  const int offset = QDateTime::currentDateTime().offsetFromUtc();
  const std::string file = path.toStdString();
  try {
    // The filter is taken from the fields at this moment, including typed text whose delay has not
    // run out yet. Later changes to the fields do not affect a running export.
    workers_.Start(
        [store, filter = CurrentFilter(), offset, file, failure](std::stop_token) {
          // An existing file is emptied first, and binary mode writes line ends exactly as the
          // store produces them.
          std::ofstream out(file, std::ios::binary | std::ios::trunc);
          if (!out) {
            *failure = QStringLiteral("无法写入文件 ") + QString::fromStdString(file);
            return;
          }
          DbStatus written = store->ExportCsv(filter, out, offset);
          // Closing writes out what is still buffered, so a full disk may show only now. The
          // stream must therefore be closed before fail() is asked, and a store error is reported
          // ahead of a file error.
          out.close();
          if (!written) {
            *failure = QString::fromStdString(DescribeForSeller(written.Error()));
          } else if (out.fail()) {
            *failure = QStringLiteral("写入文件失败（磁盘已满或没有权限）");
          }
        },
        this,
        [this, failure, path] {
          export_->setEnabled(true);
          const bool ok = failure->isEmpty();
          if (ok) {
            message_->setText(QStringLiteral("已导出到 ") + QDir::toNativeSeparators(path));
          } else {
            message_->setText(QStringLiteral("导出失败"));
            ShowMessage(this, QStringLiteral("提示："), QStringLiteral("导出失败：") + *failure);
          }
          emit exportFinished(ok);
        });
  } catch (const std::system_error&) {
    export_->setEnabled(true);
    ShowMessage(this, QStringLiteral("提示："), QStringLiteral("导出失败：无法启动导出线程"));
    // Announced here as well, because the completion step never runs if no thread could be
    // started.
    emit exportFinished(false);
  }
}

void JournalWindow::ClearJournal() {
  if (AskQuestion(this, QStringLiteral("提示："), QStringLiteral("确定要清空全部发布记录吗？")) !=
      QMessageBox::Yes) {
    return;
  }
  clear_->setEnabled(false);
  auto failure = std::make_shared<QString>();
  JournalStore* store = &store_;
  try {
    workers_.Start(
        [store, failure](std::stop_token) {
          DbStatus done = store->Clear();
          if (!done) *failure = QString::fromStdString(DescribeForSeller(done.Error()));
        },
        this,
        [this, failure] {
          clear_->setEnabled(true);
          if (!failure->isEmpty()) {
            ShowMessage(this, QStringLiteral("提示："), QStringLiteral("清空失败：") + *failure);
          } else {
            message_->setText(QStringLiteral("发布记录已清空"));
          }
          Refresh();
          if (runLogWindow_ && runLogWindow_->isVisible()) runLogWindow_->Refresh();
          emit cleared();
        });
  } catch (const std::system_error&) {
    clear_->setEnabled(true);
    ShowMessage(this, QStringLiteral("提示："), QStringLiteral("清空失败：无法启动线程"));
  }
}

}  // namespace orvanta::ui

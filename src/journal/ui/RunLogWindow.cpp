#include "journal/ui/RunLogWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>
#include <system_error>

#include "journal/RunLog.h"
#include "journal/ui/JournalModel.h"
#include "shell/NamedWidgets.h"

namespace orvanta::ui {

RunLogWindow::RunLogWindow(std::shared_ptr<RunLogStore> store, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(std::move(store)) {
  setObjectName(QStringLiteral("运行日志_窗口"));
  setWindowTitle(QStringLiteral("运行日志"));
  auto* column = new QVBoxLayout(this);
  table_ = Named<QTableWidget>("运行日志_表格", this);
  table_->setColumnCount(5);
  table_->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("配置"),
                                     QStringLiteral("账号"), QStringLiteral("事件"),
                                     QStringLiteral("内容")});
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setAlternatingRowColors(true);
  table_->setWordWrap(false);
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(22);
  table_->horizontalHeader()->setStretchLastSection(true);
  const int widths[] = {140, 90, 90, 70};
  for (int c = 0; c < 4; ++c) table_->setColumnWidth(c, widths[c]);
  column->addWidget(table_, 1);
  auto* buttons = new QHBoxLayout;
  refresh_ = Named<QPushButton>("运行日志_刷新_按钮", "刷新", this);
  message_ = Named<QLabel>("运行日志_提示_标签", "", this);
  buttons->addWidget(refresh_);
  buttons->addWidget(message_, 1);
  column->addLayout(buttons);
  connect(refresh_, &QPushButton::clicked, this, &RunLogWindow::Refresh);
  resize(900, 520);
}

RunLogWindow::~RunLogWindow() {
  workers_.StopAll();
}

void RunLogWindow::Open() {
  Refresh();
  show();
  raise();
  activateWindow();
}

void RunLogWindow::Refresh() {
  refresh_->setEnabled(false);
  message_->setText(QStringLiteral("正在读取..."));
  auto result = std::make_shared<std::optional<DbResult<std::vector<RunLogRow>>>>();
  try {
    workers_.Start(
        [store = store_, result](std::stop_token) { *result = store->Newest(kShownEvents); },
        this, [this, result] {
          refresh_->setEnabled(true);
          if (!*result || !(*result)->HasValue()) {
            message_->setText(QStringLiteral("读取运行日志失败：") +
                              QString::fromStdString(
                                  *result ? DescribeForSeller((*result)->Error()) : std::string()));
            emit shown();
            return;
          }
          const std::vector<RunLogRow>& rows = (*result)->Value();
          table_->setRowCount(static_cast<int>(rows.size()));
          for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const RunLogRow& row = rows[static_cast<size_t>(r)];
            const QString cells[] = {JournalLocalTime(row.timeUtc),
                                     QString::fromStdString(row.configuration),
                                     QString::fromStdString(row.account),
                                     QString::fromStdString(row.kind),
                                     QString::fromStdString(row.text)};
            for (int c = 0; c < 5; ++c) {
              auto* item = new QTableWidgetItem(cells[c]);
              if (c == 4) item->setToolTip(cells[c]);
              table_->setItem(r, c, item);
            }
          }
          message_->setText(rows.empty() ? QStringLiteral("还没有运行日志")
                                         : QStringLiteral("最近 %1 条").arg(rows.size()));
          emit shown();
        });
  } catch (const std::system_error&) {
    refresh_->setEnabled(true);
    message_->setText(QStringLiteral("读取运行日志失败：无法启动读取线程"));
  }
}

}  // namespace orvanta::ui

#include "tools/ui/InclusionPanel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <ctime>

#include "market/MarketSession.h"
#include "shell/Dialogs.h"
#include "shell/NamedWidgets.h"
#include "shell/OpenAddress.h"
#include "shell/PostToUi.h"
#include "shell/Shell.h"
#include "tools/InclusionQuery.h"
#include "tools/ui/PortalSettingsPrompt.h"

namespace orvanta::ui {
namespace {

// Date, keyword and the five counts.
constexpr int kColumns = 7;
// Must agree with the order in which StartInclusionQuery fills the cells: date in column 0,
// keyword in column 1, where OpenInclusionSearch reads it back.
constexpr int kKeywordColumn = 1;

}  // namespace

InclusionPanel::InclusionPanel(Shell& shell, MarketSession& session, QWidget* parent)
    : QWidget(parent),
      shell_(shell),
      session_(session),
      client_(session.Client()),
      clock_(&RealClock()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("请输入关键词："), this));
  keyword_ = Named<QLineEdit>("编辑框1", this);
  keyword_->setMinimumWidth(220);
  top->addWidget(keyword_);
  query_ = Named<QPushButton>("查询关键词收录_按钮", "查询", this);
  top->addWidget(query_);
  auto* clear = Named<QPushButton>("清空查询数据_按钮", "清空查询数据", this);
  top->addWidget(clear);
  top->addSpacing(16);
  top->addWidget(new QLabel(QStringLiteral("选择查看："), this));
  period_ = Named<QComboBox>("组合框1", this);
  const std::pair<const char*, int> items[] = {{"总收录页", 0},
                                               {"最近一年收录页", 360},
                                               {"最近一个月收录页", 30},
                                               {"最近一星期收录页", 7},
                                               {"最近24小时收录页", 1}};
  for (const auto& [text, value] : items) period_->addItem(QString::fromUtf8(text), value);
  top->addWidget(period_);
  running_ = Named<QLabel>("查询收录状态_标签", "稍等,正在查询...", this);
  running_->hide();
  top->addWidget(running_);
  top->addStretch(1);
  layout->addLayout(top);

  results_ = Named<QTableWidget>("收录查询_超级列表框", this);
  results_->setColumnCount(kColumns);
  results_->setHorizontalHeaderLabels(
      {QStringLiteral("查询日期"), QStringLiteral("关键词"), QStringLiteral("百度总收录"),
       QStringLiteral("最近一年收录"), QStringLiteral("最近一个月收录"),
       QStringLiteral("最近一周收录"), QStringLiteral("最近一天收录")});
  const int widths[kColumns] = {200, 120, 115, 115, 115, 115, 115};
  for (int c = 0; c < kColumns; ++c) results_->setColumnWidth(c, widths[c]);
  results_->verticalHeader()->hide();
  results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  results_->setSelectionBehavior(QAbstractItemView::SelectRows);
  results_->viewport()->installEventFilter(this);
  layout->addWidget(results_, 1);

  connect(query_, &QPushButton::clicked, this, &InclusionPanel::StartInclusionQuery);
  connect(keyword_, &QLineEdit::returnPressed, this, [this] {
    if (query_->isEnabled()) StartInclusionQuery();
  });
  connect(clear, &QPushButton::clicked, this, &InclusionPanel::ClearResults);
}

bool InclusionPanel::eventFilter(QObject* watched, QEvent* event) {
  // A click anywhere in the list opens the search page: for the row clicked, or beside the rows
  // for the keyword typed.
  if (watched == results_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    // Beside the rows indexAt gives an invalid index, whose row() is -1; OpenInclusionSearch takes
    // that as "no row".
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton)
      OpenInclusionSearch(results_->indexAt(mouse->position().toPoint()).row());
  }
  // The click is not consumed, so the table still selects the row as usual.
  return QWidget::eventFilter(watched, event);
}

void InclusionPanel::StartInclusionQuery() {
  // Without the portal's domain the search would count the whole web's pages as the portal's.
  if (const QString refusal = RefuseWithoutPortalSettings(this, session_, PortalTool::kInclusion,
                                                          [this] { emit settingsWanted(); });
      !refusal.isEmpty()) {
    shell_.ShowStatus(refusal);
    return;
  }
  const QString typed = keyword_->text().trimmed();
  if (typed.isEmpty()) {
    // Five searches for nothing would only add an empty row.
    ShowMessage(&shell_.Frame(), QStringLiteral("提示："), QStringLiteral("请输入要查询的关键词！"));
    keyword_->setFocus();
    return;
  }
  query_->setEnabled(false);
  const std::string keyword = typed.toStdString();
  ToolsContext ctx{client_, session_.CurrentEndpoints(), *clock_, [](const std::string&) {}};
  const std::string site = ctx.endpoints.PortalDomain;
  workers_.Start([this, ctx, keyword, site](std::stop_token stop) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    InclusionRow row = QueryInclusion(ctx, keyword, site, local, stop);
    QStringList cells{QString::fromStdString(row.when), QString::fromStdString(row.keyword)};
    for (const std::string& count : row.counts) cells << QString::fromStdString(count);
    PostToUi(this, [this, cells] { QueryDone(cells); });
  });
  running_->show();
}

void InclusionPanel::QueryDone(const QStringList& cells) {
  // The row count is also the index of the row to append: with 3 rows the new one gets index 3.
  const int row = results_->rowCount();
  results_->insertRow(row);
  for (int c = 0; c < cells.size() && c < kColumns; ++c) {
    results_->setItem(row, c, new QTableWidgetItem(cells[c]));
  }
  shell_.ShowStatus(QStringLiteral("收录查询完毕！"));
  running_->hide();
  query_->setEnabled(true);
}

void InclusionPanel::OpenInclusionSearch(int row) {
  // A row's own keyword; a click beside the rows searches for the keyword typed.
  QTableWidgetItem* rowKeyword = row >= 0 ? results_->item(row, kKeywordColumn) : nullptr;
  const QString keyword = rowKeyword ? rowKeyword->text() : keyword_->text().trimmed();
  if (keyword.isEmpty()) {
    ShowMessage(&shell_.Frame(), QStringLiteral("提示："), QStringLiteral("请输入要查询的关键词！"));
    return;
  }
  if (const QString refusal = RefuseWithoutPortalSettings(this, session_, PortalTool::kInclusion,
                                                          [this] { emit settingsWanted(); });
      !refusal.isEmpty()) {
    shell_.ShowStatus(refusal);
    return;
  }
  const Endpoints endpoints = session_.CurrentEndpoints();
  const std::string address =
      InclusionSearchAddress(endpoints, EncodeSearchKeyword(keyword.toStdString()),
                             endpoints.PortalDomain, std::to_string(period_->currentData().toInt()));
  (void)OpenInWebBrowser(&shell_.Frame(), QStringLiteral("百度搜索页面"),
                         QUrl(QString::fromStdString(address), QUrl::StrictMode));
}

void InclusionPanel::ClearResults() {
  // Removes the rows but keeps the column headers. A query still running adds its row afterwards,
  // as the first one.
  results_->setRowCount(0);
}

}  // namespace orvanta::ui

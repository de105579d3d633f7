/*
 * Lets the user collect marketplace offers into a shared list, tick rows and run portal or search
 * engine actions on them. A click is handled on the GUI thread, which reads the input widgets,
 * asks its questions and takes a ToolsContext before a worker starts; the worker then works on
 * list_ directly. Changes to the list reach the view through the model, while status texts and the
 * end of a collection come back through PostToUi. Each collection has its own stop flag and run
 * number, so an older run cannot disturb a newer one.
 */
#include "tools/ui/OfferManagePanel.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "market/MarketSession.h"
#include "shell/Dialogs.h"
#include "shell/NamedWidgets.h"
#include "shell/PostToUi.h"
#include "shell/Shell.h"
#include "market/ui/MarketUi.h"
#include "market/ui/ToolsBrowserWindow.h"
#include "tools/OfferCsv.h"
#include "tools/ui/OfferTableModel.h"
#include "tools/ui/PortalSettingsPrompt.h"

namespace orvanta::ui {
namespace {

// Marketplace offer IDs run to 12 digits and more; 70 pixels show about nine. The ID column is
// made wide enough for kIdDigits in the view's own font and its cell margins.
constexpr int kIdDigits = 13;

// Widens column 1 to hold kIdDigits zeros plus margins, but never below its starting width. With
// 7-pixel digits and a focus margin of 2, that is 13 * 7 = 91 plus 2 * (2 + 1) + 4 = 10, so 101
// pixels instead of 70.
void FitIdColumn(QTableView& view) {
  view.ensurePolished();  // the skin may set the font
  const int margins =
      2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 4;
  const int digits = view.fontMetrics().horizontalAdvance(QString(kIdDigits, QLatin1Char('0')));
  view.setColumnWidth(1, std::max(OfferTableModel::kColumnWidths[1], digits + margins));
}

}  // namespace

OfferManagePanel::OfferManagePanel(Shell& shell, MarketSession& session, MarketUi& market,
                                   QWidget* parent)
    : QWidget(parent),
      shell_(shell),
      session_(session),
      market_(market),
      client_(session.Client()),
      clock_(&RealClock()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  auto* top = new QHBoxLayout;
  type_ = Named<QComboBox>("供求信息_组合框", this);
  type_->addItem(QStringLiteral("产品信息"));
  type_->setCurrentIndex(0);
  auto* kind = kind_ = Named<QComboBox>("供求信息类型_组合框", this);
  kind->addItem(QStringLiteral("销售中的产品"));
  top->addWidget(type_);
  top->addWidget(kind);
  top->addSpacing(12);
  top->addWidget(new QLabel(QStringLiteral("采集"), this));
  startPage_ = Named<QLineEdit>("开始页_编辑框", "1", this);
  startPage_->setFixedWidth(48);
  top->addWidget(startPage_);
  top->addWidget(new QLabel(QStringLiteral("-"), this));
  endPage_ = Named<QLineEdit>("结束页_编辑框", "1", this);
  endPage_->setFixedWidth(48);
  top->addWidget(endPage_);
  top->addWidget(new QLabel(QStringLiteral("页"), this));
  start_ = Named<QPushButton>("开始采集_按钮", "开始采集", this);
  stop_ = Named<QPushButton>("停止采集_按钮", "停止采集", this);
  export_ = Named<QPushButton>("导出数据_按钮", "导出数据", this);
  top->addWidget(start_);
  top->addWidget(stop_);
  top->addWidget(export_);
  top->addStretch(1);
  layout->addLayout(top);

  model_ = new OfferTableModel(list_, this);
  view_ = Named<QTableView>("供求信息内容_超级列表框", this);
  view_->setModel(model_);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setDefaultSectionSize(22);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setWordWrap(false);
  view_->horizontalHeader()->setMinimumSectionSize(20);
  // Widths are set after setModel because the header has no sections to size until a model
  // supplies the columns.
  for (int c = 0; c < OfferTableModel::kColumns; ++c) {
    view_->setColumnWidth(c, OfferTableModel::kColumnWidths[c]);
  }
  // Must follow the loop, which would otherwise put the ID column back to its starting width.
  FitIdColumn(*view_);
  // The result column takes the room that is left, so a long failure reason reads in full.
  view_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(view_, 1);

  auto* bottom = new QHBoxLayout;
  selectAll_ = Named<QPushButton>("全选_按钮", "全选", this);
  invert_ = Named<QPushButton>("反选_按钮", "反选", this);
  delete_ = Named<QPushButton>("从服务器删除_按钮", "从服务器删除", this);
  ping_ = Named<QPushButton>("把信息推送到百度_按钮", "把信息推送到百度", this);
  refresh_ = Named<QPushButton>("更新信息_按钮", "更新审核通过的信息", this);
  clear_ = Named<QPushButton>("清空供求列表_按钮", "清空列表", this);
  for (QPushButton* b : {selectAll_, invert_, delete_, ping_, refresh_, clear_}) {
    bottom->addWidget(b);
  }
  bottom->addStretch(1);
  layout->addLayout(bottom);

  connect(start_, &QPushButton::clicked, this, &OfferManagePanel::StartCollection);
  connect(stop_, &QPushButton::clicked, this, &OfferManagePanel::StopCollection);
  connect(export_, &QPushButton::clicked, this, &OfferManagePanel::ExportOffers);
  connect(selectAll_, &QPushButton::clicked, this, &OfferManagePanel::SelectAllOffers);
  connect(invert_, &QPushButton::clicked, this, &OfferManagePanel::InvertOfferSelection);
  connect(delete_, &QPushButton::clicked, this, &OfferManagePanel::DeleteTickedOffers);
  connect(ping_, &QPushButton::clicked, this, &OfferManagePanel::PingTickedOffers);
  connect(refresh_, &QPushButton::clicked, this, &OfferManagePanel::RefreshTickedOffers);
  connect(clear_, &QPushButton::clicked, this, &OfferManagePanel::ClearOfferList);
  SetCollecting(false);
}

OfferManagePanel::~OfferManagePanel() {
  if (collectStop_) collectStop_->store(true);
  // The model's observer runs on the threads that change the list, so the workers have to end
  // before the model is deleted below.
  workers_.StopAll();
  // The model observes list_, which goes away before Qt deletes this widget's children: take the
  // view and the model down while the list still exists.
  delete view_;
  // Deleting a child also takes it out of its parent's child list, so the QWidget destructor does
  // not delete it a second time.
  delete model_;
}

// Called in the workers' capture lists, so it runs on the GUI thread at the click: a run keeps the
// endpoints that were in effect when it started.
ToolsContext OfferManagePanel::Context() {
  // Status texts go through the panel: a worker still finishing while the window closes must not
  // touch a window that is going away.
  return ToolsContext{
      client_, session_.CurrentEndpoints(), *clock_, [this](const std::string& text) {
        // The text is captured by value because the reference is only good during the callback,
        // while the posted call runs later.
        PostToUi(this, [this, text] { shell_.ShowStatus(QString::fromStdString(text)); });
      }};
}

void OfferManagePanel::SetCollecting(bool collecting) {
  for (QPushButton* b : {start_, export_, selectAll_, invert_, delete_, ping_, clear_}) {
    b->setEnabled(!collecting);
  }
  stop_->setEnabled(collecting);
}

// Without a login only the login window opens; the rows already listed stay, since the list is
// cleared after that check.
void OfferManagePanel::StartCollection() {
  if (!session_.LoggedIn()) {
    market_.OpenLoginWindow(true);
    return;
  }
  PageRange range =
      CollectionRange(startPage_->text().toStdString(), endPage_->text().toStdString());
  list_.Clear();
  SetCollecting(true);
  collectStop_ = std::make_shared<std::atomic<bool>>(false);
  // Suppose run 1 is stopped and run 2 started before run 1's completion is handled: it finds 1 !=
  // 2 and leaves the buttons as run 2 set them.
  const int run = ++collectRun_;
  // The worker holds its own shared pointer to the flag, so the flag stays valid when the next
  // start replaces collectStop_.
  workers_.Start([this, ctx = Context(), range, stop = collectStop_, run](std::stop_token st) {
    // Closing the page also ends the page request in flight, which the stop button lets finish.
    if (CollectOffers(ctx, list_, range.start, range.end, *stop, st) == CollectOutcome::kFinished) {
      PostToUi(this, [this, run] {
        if (run == collectRun_) SetCollecting(false);
      });
    }
  });
}

// Does not wait for the worker: it raises the flag and switches the buttons at once, so a new
// collection can start while the old one winds down. The pointer is null until the first run.
void OfferManagePanel::StopCollection() {
  if (collectStop_) collectStop_->store(true);
  SetCollecting(false);
}

void OfferManagePanel::SelectAllOffers() {
  list_.TickAll();
  // Flushing here shows the ticks at once instead of after the model's timer.
  model_->Flush();
}

void OfferManagePanel::InvertOfferSelection() {
  list_.InvertTicks();
  model_->Flush();
}

void OfferManagePanel::ClearOfferList() {
  list_.Clear();
  model_->Flush();
}

bool OfferManagePanel::RefuseWithoutSettings(PortalTool tool) {
  const QString refusal =
      RefuseWithoutPortalSettings(this, session_, tool, [this] { emit settingsWanted(); });
  if (refusal.isEmpty()) return false;
  shell_.ShowStatus(refusal);
  return true;
}

// Returns the cookies found at this moment. The result stays empty even when the user answers Yes,
// because the login happens later in the browser; the next click reads the cookies again.
std::string OfferManagePanel::PortalCookies() {
  const Endpoints endpoints = session_.CurrentEndpoints();
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  std::string cookies = session_.BrowserCookies().ReadBrowserCookies(endpoints.PortalHost, now);
  // With no portal host there is no member page to offer, so the empty text goes back without a
  // question.
  if (!cookies.empty() || endpoints.PortalHost.empty()) return cookies;
  const std::vector<OfferRow> rows = list_.Rows();
  if (std::none_of(rows.begin(), rows.end(), [](const OfferRow& r) { return r.ticked; })) {
    return cookies;  // nothing would be sent anyway
  }
  // In the tools' own browser: the offer form's browser may hold a form the seller filled in.
  if (AskQuestion(
          this, QStringLiteral("操作提示："),
          QStringLiteral("删除和更新信息需要先登录门户网站。\n现在在浏览器中打开门户网站的会员"
                         "中心吗？登录后请再点一次按钮。")) == QMessageBox::Yes) {
    market_.ToolsBrowser().Open(QString::fromStdString(PortalMemberScript(endpoints)));
  }
  return cookies;
}

// The order matters: missing settings and an empty selection end the call before any cookie is
// read or login offered, and the confirmation comes last, directly before the worker starts.
void OfferManagePanel::DeleteTickedOffers() {
  if (RefuseWithoutSettings(PortalTool::kDelete)) return;
  const std::vector<OfferRow> rows = list_.Rows();
  const auto ticked =
      std::count_if(rows.begin(), rows.end(), [](const OfferRow& r) { return r.ticked; });
  if (ticked == 0) {
    ShowMessage(this, QStringLiteral("操作提示："),
                QStringLiteral("请先勾选要从服务器删除的信息。"));
    return;
  }
  // Read here because the worker must not touch a widget.
  const int module = type_->currentIndex();
  std::string cookies = PortalCookies();
  // Without a portal login nothing is sent (every row says why), so there is nothing to confirm.
  if (!cookies.empty() &&
      AskQuestion(this, QStringLiteral("操作提示："),
                  QStringLiteral("确定要从服务器删除选中的 %1 条信息吗？").arg(ticked)) !=
          QMessageBox::Yes) {
    return;
  }
  workers_.Start([this, ctx = Context(), module, cookies](std::stop_token st) {
    // The orvanta:: prefix is needed: inside the class the plain name finds this member function
    // and hides the free one.
    orvanta::DeleteTickedOffers(ctx, list_, module, cookies, st);
  });
}

// Asks for no confirmation and does not check for ticks itself. The worker starts even with empty
// cookies.
void OfferManagePanel::RefreshTickedOffers() {
  if (RefuseWithoutSettings(PortalTool::kRefresh)) return;
  std::string cookies = PortalCookies();
  workers_.Start([this, ctx = Context(), cookies](std::stop_token st) {
    orvanta::RefreshTickedOffers(ctx, list_, cookies, st);
  });
}

// Needs no portal cookies, so no login is ever offered here.
void OfferManagePanel::PingTickedOffers() {
  if (RefuseWithoutSettings(PortalTool::kPing)) return;
  workers_.Start(
      [this, ctx = Context()](std::stop_token st) { orvanta::PingTickedOffers(ctx, list_, st); });
}

// Writes every row, ticked or not, from a copy of the list taken after the file dialog closes. The
// write runs on the GUI thread.
void OfferManagePanel::ExportOffers() {
  const QString path = AskSaveFileName(this, QStringLiteral("导出数据"),
                                       QDir::home().filePath(QStringLiteral("供求信息.csv")),
                                       QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)"));
  // An empty path means the dialog was cancelled.
  if (path.isEmpty()) return;
  const std::vector<OfferRow> rows = list_.Rows();
  std::string error;
  if (WriteOfferListCsv(path.toStdString(), rows, error)) {
    // The path is filled in last, so a "%1" or "%2" in a file name is not taken for a placeholder.
    shell_.ShowStatus(QStringLiteral("已导出%1条信息到 %2").arg(rows.size()).arg(path));
  } else {
    shell_.ShowStatus(
        QStringLiteral("导出数据失败：%1（%2）").arg(QString::fromStdString(error), path));
  }
}

}  // namespace orvanta::ui

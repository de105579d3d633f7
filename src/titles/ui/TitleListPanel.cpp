#include "titles/ui/TitleListPanel.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <system_error>

#include "shell/NamedWidgets.h"
#include "shell/Dialogs.h"
#include "shell/EditHelpers.h"
#include "shell/PostToUi.h"
#include "shell/Shell.h"
#include "titles/TitleImport.h"
#include "titles/TitleList.h"
#include "titles/ui/TitleTableModel.h"

namespace orvanta::ui {
namespace {

std::string Utf8(const QString& s) {
  QByteArray b = s.toUtf8();
  return std::string(b.constData(), size_t(b.size()));
}

}  // namespace

TitleListPanel::TitleListPanel(Shell& window, TitleList& list, const std::atomic<bool>& runActive,
                               QWidget* parent)
    : QGroupBox(QStringLiteral("标题列表"), parent),
      window_(window),
      list_(list),
      runActive_(runActive) {
  setObjectName(QStringLiteral("标题列表_分组框"));
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QHBoxLayout;
  importButton_ = Named<QPushButton>("导入标题_按钮", "导入标题", this);
  deleteButton_ = Named<QPushButton>("删除选中_按钮", "删除选中", this);
  otherButton_ = Named<QPushButton>("其他操作_按钮", "其他操作", this);
  count_ = new QLabel(QStringLiteral("共：0 条"), this);
  count_->setObjectName(QStringLiteral("列表总条数_标签"));
  bar->addWidget(importButton_);
  bar->addWidget(deleteButton_);
  bar->addWidget(otherButton_);
  bar->addStretch(1);
  bar->addWidget(count_);
  layout->addLayout(bar);

  importMenu_ = new QMenu(QStringLiteral("导入标题"), this);
  importMenu_->addAction(QStringLiteral("来自文本文件(大批量)"), this,
                         &TitleListPanel::ImportFromFile);
  importMenu_->addAction(QStringLiteral("手动填写"), this, &TitleListPanel::ShowManualEntry);
  otherMenu_ = new QMenu(QStringLiteral("其他操作"), this);
  otherMenu_->addAction(QStringLiteral("清空列表"), this, &TitleListPanel::ClearList);
  otherMenu_->addSeparator();
  otherMenu_->addAction(QStringLiteral("清空状态"), this, &TitleListPanel::ClearStatus);
  otherMenu_->addAction(QStringLiteral("去掉GBK无法表示的字符"), this,
                        &TitleListPanel::StripCharsLackingGbk);
  // Both menus pop up at the mouse, without a nested event loop.
  connect(importButton_, &QPushButton::clicked, this,
          [this] { importMenu_->popup(QCursor::pos()); });
  connect(otherButton_, &QPushButton::clicked, this, [this] { otherMenu_->popup(QCursor::pos()); });
  connect(deleteButton_, &QPushButton::clicked, this, &TitleListPanel::DeleteSelected);

  model_ = new TitleTableModel(list_, this);
  view_ = new QTableView(this);
  view_->setObjectName(QStringLiteral("标题列表框"));
  view_->setModel(model_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setWordWrap(false);
  view_->setCornerButtonEnabled(false);
  // Uniform, fixed row heights: the view then lays out and draws only the visible rows, which
  // keeps scrolling smooth over a million titles.
  view_->verticalHeader()->setVisible(false);
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
  view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // 标题 takes whatever the other columns leave, so 状态 stays in sight at any window width
  // and the columns always end at the view's edge.
  view_->horizontalHeader()->setSectionResizeMode(TitleTableModel::kTitleColumn,
                                                  QHeaderView::Stretch);
  FitColumns();
  model_->BindSelection(view_->selectionModel());
  layout->addWidget(view_, 1);

  BuildManualPanel();
  layout->addWidget(manual_);
  UpdateTitleCount();
}

TitleListPanel::~TitleListPanel() = default;

void TitleListPanel::FitColumns() {
  // Widths come from the font and typical cell texts, never from the rows: measuring every row
  // (ResizeToContents) would walk a million titles at each change.
  view_->ensurePolished();
  QHeaderView* header = view_->horizontalHeader();
  header->ensurePolished();
  const QFontMetrics cells = view_->fontMetrics();
  // The cell's text margins and grid line; every pixel saved here goes to 标题.
  const int padding = cells.horizontalAdvance(QLatin1Char('0')) + 2;
  auto fit = [&](int column, const QString& sample) {
    header->resizeSection(column, std::max(header->sectionSizeHint(column),
                                           cells.horizontalAdvance(sample) + padding));
  };
  fit(0, QStringLiteral("0000000"));   // 序号 up to 9,999,999
  fit(2, QStringLiteral("供应信息"));  // publish type captions are four characters
  // "发布成功", or a failure with the first words of its reason; the whole reason is the cell's
  // tooltip.
  fit(3, QStringLiteral("发布失败[原因]:网络"));
}

void TitleListPanel::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  // The skin may arrive after the panel was built, with other fonts and margins.
  if (view_ && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange))
    FitColumns();
}

void TitleListPanel::BuildManualPanel() {
  manual_ = new QGroupBox(QStringLiteral("手动添加标题："), this);
  manual_->setObjectName(QStringLiteral("分组框7"));
  auto* l = new QVBoxLayout(manual_);
  auto* hint = new QLabel(
      QStringLiteral("请输入一个或多个标题（注：多个标题用换行隔开，一行一个）"), manual_);
  hint->setObjectName(QStringLiteral("标签12"));
  hint->setWordWrap(true);
  l->addWidget(hint);
  manualEdit_ = new QPlainTextEdit(manual_);
  manualEdit_->setObjectName(QStringLiteral("标题列表_编辑框"));
  SelectAllOnFirstClick(manualEdit_);
  // A few lines at a time are typed here; the list above keeps the room.
  manualEdit_->setMaximumHeight(6 * manualEdit_->fontMetrics().lineSpacing() +
                                2 * manualEdit_->frameWidth() +
                                int(2 * manualEdit_->document()->documentMargin()));
  l->addWidget(manualEdit_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* add = Named<QPushButton>("添加标题_按钮", "添加", manual_);
  auto* cancel = Named<QPushButton>("取消添加标题_按钮", "取消", manual_);
  buttons->addWidget(add);
  buttons->addWidget(cancel);
  l->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, &TitleListPanel::AddManualTitles);
  connect(cancel, &QPushButton::clicked, manual_, &QWidget::hide);
  manual_->hide();
}

void TitleListPanel::UpdateTitleCount() {
  PostToUi(this, [this] {
    SetCountCaption(QStringLiteral("共：%1 条").arg(qulonglong(list_.RowCount())));
  });
}

void TitleListPanel::SetCountCaption(const QString& caption) {
  count_->setText(caption);
}

void TitleListPanel::SetImportButtonVisible(bool visible) {
  importButton_->setVisible(visible);
}

void TitleListPanel::SetRunning(bool running) {
  for (QPushButton* b : {importButton_, deleteButton_, otherButton_}) b->setEnabled(!running);
}

void TitleListPanel::ImportFromFile() {
  if (importing_) {
    window_.ShowStatus(QStringLiteral("正在导入标题，请稍候..."));
    return;
  }
  QString path = AskOpenFileName(this, QStringLiteral("导入标题："),
                                 QStringLiteral("文本文件(*.txt);;所有文件(*.*)"));
  if (path.isEmpty()) {
    UpdateTitleCount();
    return;
  }
  importing_ = true;
  window_.ShowStatus(QStringLiteral("正在导入标题..."));
  TitleList& list = list_;
  std::string file = Utf8(path);
  struct Outcome {
    TitleFileResult result;
    size_t marked = 0;
  };
  auto outcome = std::make_shared<Outcome>();
  // Reading and decoding a large file takes a while: off the GUI thread.
  try {
    workers_.Start(
        [outcome, &list, file](std::stop_token) {
          const size_t markedBefore = list.TitlesLackingGbk();
          outcome->result = ImportTitleFile(file, list);
          const size_t markedNow = list.TitlesLackingGbk();
          outcome->marked = markedNow - std::min(markedBefore, markedNow);
        },
        this, [this, outcome] { ImportFinished(outcome->result, outcome->marked); });
  } catch (const std::system_error&) {
    importing_ = false;
    window_.ShowStatus(QStringLiteral("导入标题失败：无法启动工作线程"));
  }
}

void TitleListPanel::ImportFinished(const TitleFileResult& result, size_t marked) {
  importing_ = false;
  model_->Flush();
  UpdateTitleCount();
  if (!result.ok) {
    const QString error = QString::fromStdString(result.error);
    window_.ShowStatus(error);
    // The status bar may cut a long reason; the box shows it whole.
    ShowMessage(this, QStringLiteral("导入标题："), error);
    return;
  }
  window_.ShowStatus(QStringLiteral("导入标题完毕：%1条").arg(qulonglong(result.added)) +
                     TitleTableModel::LacksGbkNote(marked));
}

void TitleListPanel::ShowManualEntry() {
  manual_->show();
}

void TitleListPanel::AddManualTitles() {
  // The same line rules as a file: a blank line typed between titles would only become a row
  // that fails at publishing.
  const size_t markedBefore = list_.TitlesLackingGbk();
  const size_t added = ImportTitleText(Utf8(manualEdit_->toPlainText()), list_);
  model_->Flush();
  UpdateTitleCount();
  if (added == 0) {
    window_.ShowStatus(QStringLiteral("没有可添加的标题（空行不会添加）"));
    return;
  }
  // Added: a second press must not add the same titles again.
  manualEdit_->clear();
  const size_t markedNow = list_.TitlesLackingGbk();
  window_.ShowStatus(QStringLiteral("已添加%1条标题").arg(qulonglong(added)) +
                     TitleTableModel::LacksGbkNote(markedNow - std::min(markedBefore, markedNow)));
}

void TitleListPanel::DeleteSelected() {
  if (runActive_.load()) {
    ShowMessage(this, QStringLiteral("提示："), QStringLiteral("请先停止发布，再进行删除操作！"));
    return;
  }
  list_.DeleteSelected();
  model_->Flush();
  UpdateTitleCount();
}

void TitleListPanel::ClearList() {
  // A whole list, often hundreds of thousands of imported titles, is not lost to one stray click.
  const size_t rows = list_.RowCount();
  if (rows > 0 &&
      AskQuestion(this, QStringLiteral("提示："),
                  QStringLiteral("确定要清空全部 %1 条标题吗？").arg(qulonglong(rows))) !=
          QMessageBox::Yes)
    return;
  list_.Clear();
  model_->Flush();
  UpdateTitleCount();
}

void TitleListPanel::StripCharsLackingGbk() {
  const TitleList::GbkStrip result = list_.StripCharsLackingGbk();
  model_->Flush();
  QString text = result.changed == 0 && result.unchanged == 0
                     ? QStringLiteral("没有含GBK无法表示的字符的标题")
                     : QStringLiteral("已从%1条标题中去掉GBK无法表示的字符")
                           .arg(qulonglong(result.changed));
  if (result.unchanged > 0)
    text += QStringLiteral("；%1条标题只含这些字符，未改动，请删除或改写")
                .arg(qulonglong(result.unchanged));
  window_.ShowStatus(text);
}

void TitleListPanel::ClearStatus() {
  list_.ClearStatuses();
  model_->Flush();
}

}  // namespace orvanta::ui

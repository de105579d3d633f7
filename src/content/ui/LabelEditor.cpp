#include "content/ui/LabelEditor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "shell/Dialogs.h"
#include "shell/Shell.h"
#include "content/LabelList.h"
#include "content/ui/EditorText.h"

namespace orvanta::ui {
namespace {

constexpr int kHeaderHeight = 30;
constexpr int kRowHeight = 55;
// In column order: row number, name, content and hidden ID. ResetLabelGrid sets four columns and
// loops over four widths, so the counts must change together.
constexpr int kWidths[] = {40, 110, 650, 0};
const QColor kGrey(232, 232, 232);
const QColor kDarkGreen(0, 100, 0);

}  // namespace

LabelEditor::LabelEditor(Shell& shell, LabelList& labels, QWidget* parent)
    : QWidget(parent), shell_(shell), labels_(labels) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);

  grid_ = new QTableWidget(this);
  grid_->setObjectName(QStringLiteral("附加标签列表_高级表格"));
  grid_->verticalHeader()->hide();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);  // edited through the boxes below
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setWordWrap(true);
  // 标签内容 runs to the grid's edge at any window width (the id column after it stays hidden).
  grid_->horizontalHeader()->setStretchLastSection(true);
  column->addWidget(grid_, 1);
  connect(grid_, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { OnCurrentRowChanged(row); });

  auto* nameRow = new QHBoxLayout;
  auto* nameCaption = new QLabel(QStringLiteral("标签名字："), this);
  nameCaption->setObjectName(QStringLiteral("标签7"));
  nameEdit_ = new QLineEdit(this);
  nameEdit_->setObjectName(QStringLiteral("标签备注_编辑框"));
  nameRow->addWidget(nameCaption);
  nameRow->addWidget(nameEdit_, 1);
  auto* newButton = new QPushButton(QStringLiteral("新建标签"), this);
  newButton->setObjectName(QStringLiteral("新建标签_按钮"));
  saveButton_ = new QPushButton(QStringLiteral("保存标签"), this);
  saveButton_->setObjectName(QStringLiteral("保存标签_按钮"));
  deleteButton_ = new QPushButton(QStringLiteral("删除标签"), this);
  deleteButton_->setObjectName(QStringLiteral("删除标签_按钮"));
  nameRow->addWidget(newButton);
  nameRow->addWidget(saveButton_);
  nameRow->addWidget(deleteButton_);
  column->addLayout(nameRow);

  auto* textRow = new QHBoxLayout;
  auto* textCaption = new QLabel(QStringLiteral("标签内容："), this);
  textCaption->setObjectName(QStringLiteral("标签28"));
  textCaption->setAlignment(Qt::AlignTop);
  textEdit_ = new QPlainTextEdit(this);
  textEdit_->setObjectName(QStringLiteral("标签内容_编辑框"));
  textEdit_->setFixedHeight(90);
  textRow->addWidget(textCaption);
  textRow->addWidget(textEdit_, 1);
  column->addLayout(textRow);

  connect(newButton, &QPushButton::clicked, this, &LabelEditor::NewLabel);
  connect(saveButton_, &QPushButton::clicked, this, &LabelEditor::SaveLabel);
  connect(deleteButton_, &QPushButton::clicked, this, &LabelEditor::DeleteLabel);

  parts_ = {grid_,     nameCaption, nameEdit_,   textCaption,
            textEdit_, newButton,   saveButton_, deleteButton_};
  ResetLabelGrid();
}

void LabelEditor::ResetLabelGrid() {
  newLabelPending_ = false;
  labels_.Clear();
  grid_->clear();
  grid_->setRowCount(0);
  grid_->setColumnCount(4);
  grid_->setHorizontalHeaderLabels(
      {QString(), QStringLiteral("标签备注"), QStringLiteral("标签内容"), QString()});
  for (int c = 0; c < 4; ++c) grid_->setColumnWidth(c, kWidths[c]);
  grid_->setColumnHidden(3, true);
  grid_->horizontalHeader()->setFixedHeight(kHeaderHeight);
  grid_->horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background: rgb(232,232,232); }"));
  OnCurrentRowChanged(-1);
}

int LabelEditor::AddLabel(const std::string& name, const std::string& text) {
  int id = labels_.AddLabel(name, text);
  // A value of 0 or less is the list's refusal; it is passed on without adding a row, and
  // SaveLabel turns it into a message.
  if (id <= 0) return id;
  int row = grid_->rowCount();
  grid_->insertRow(row);
  // The number is for display only; updates and deletions go by the ID in column 3.
  auto* number = new QTableWidgetItem(QString::number(row + 1));
  number->setBackground(kGrey);
  number->setTextAlignment(Qt::AlignCenter);
  auto* nameItem = new QTableWidgetItem(QString::fromStdString(name));
  QFont bold = nameItem->font();
  bold.setBold(true);
  nameItem->setFont(bold);
  // The cell holds the text with LF breaks, as the edit box does; SaveLabel converts back to CR LF
  // for the list.
  auto* textItem = new QTableWidgetItem(ToEditorText(text));
  textItem->setForeground(kDarkGreen);
  textItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid_->setItem(row, 0, number);
  grid_->setItem(row, 1, nameItem);
  grid_->setItem(row, 2, textItem);
  grid_->setItem(row, 3, new QTableWidgetItem(QString::number(id)));
  grid_->setRowHeight(row, kRowHeight);
  return id;
}

void LabelEditor::OnCurrentRowChanged(int row) {
  // The boxes show the grid's current row, so the row a save writes is the row the seller sees.
  // Choosing a row ends a new label that was started.
  if (row >= 0) {
    newLabelPending_ = false;
    QTableWidgetItem* name = grid_->item(row, 1);
    QTableWidgetItem* text = grid_->item(row, 2);
    nameEdit_->setText(name ? name->text() : QString());
    textEdit_->setPlainText(text ? text->text() : QString());
  } else if (!newLabelPending_) {
    nameEdit_->clear();
    textEdit_->clear();
  }
  UpdateButtons();
}

void LabelEditor::UpdateButtons() {
  const bool onRow = grid_->currentRow() >= 0;
  saveButton_->setEnabled(newLabelPending_ || onRow);
  deleteButton_->setEnabled(onRow);
}

void LabelEditor::NewLabel() {
  // A new label still being written keeps what was typed: pressing "新建标签" again after a
  // refused save must not wipe it.
  if (newLabelPending_ && (!nameEdit_->text().isEmpty() || !textEdit_->toPlainText().isEmpty())) {
    nameEdit_->setFocus();
    return;
  }
  // The new label has no row yet: no row stays current, so no row can be written by mistake.
  newLabelPending_ = true;
  grid_->setCurrentCell(-1, -1);
  grid_->clearSelection();
  nameEdit_->clear();
  textEdit_->clear();
  UpdateButtons();
  nameEdit_->setFocus();
}

void LabelEditor::SaveLabel() {
  QString name = nameEdit_->text();
  QString text = textEdit_->toPlainText();
  // A refusal says why and leaves the boxes (and a pending new label) as they are, so the
  // seller fixes the one thing and saves again.
  if (name.trimmed().isEmpty()) {
    shell_.ShowStatus(QStringLiteral("标签名字不能为空，请填写后再保存"));
    nameEdit_->setFocus();
    return;
  }
  if (text.isEmpty()) {
    shell_.ShowStatus(QStringLiteral("标签内容不能为空，请填写后再保存"));
    textEdit_->setFocus();
    return;
  }
  if (newLabelPending_) {
    int id = AddLabel(name.toStdString(), FromEditorText(text));
    if (id == LabelList::kNameTaken) {
      shell_.ShowStatus(QStringLiteral("标签备注名不能重复"));
      return;
    }
    if (id == LabelList::kListFull) {
      shell_.ShowStatus(QStringLiteral("最多建立100个标签！"));
      return;
    }
    // The saved label's row becomes current: a further save edits this label, no other.
    grid_->setCurrentCell(grid_->rowCount() - 1, 1);
    shell_.ShowStatus(QString());
    return;
  }
  int row = grid_->currentRow();
  if (row < 0 || !grid_->item(row, 3)) return;
  int id = grid_->item(row, 3)->text().toInt();
  switch (labels_.UpdateLabel(id, name.toStdString(), FromEditorText(text))) {
    case LabelList::Update::kNameTaken:
      shell_.ShowStatus(QStringLiteral("标签备注名不能重复"));
      return;
    case LabelList::Update::kNoSuchLabel:
      return;
    case LabelList::Update::kUpdated:
      break;
  }
  grid_->item(row, 1)->setText(name);
  grid_->item(row, 2)->setText(text);
  shell_.ShowStatus(QString());
}

void LabelEditor::DeleteLabel() {
  int row = grid_->currentRow();
  if (row < 0 || !grid_->item(row, 3)) return;
  const QString name = grid_->item(row, 1) ? grid_->item(row, 1)->text() : QString();
  if (AskQuestion(&shell_.Frame(), QStringLiteral("提示："),
                  QStringLiteral("确定要删除标签“%1”吗？").arg(name)) != QMessageBox::Yes)
    return;
  (void)labels_.RemoveLabel(grid_->item(row, 3)->text().toInt());
  grid_->removeRow(row);  // the remaining rows keep their numbers
  // The grid moves its current row to a neighbour; the boxes follow it.
  OnCurrentRowChanged(grid_->currentRow());
}

}  // namespace orvanta::ui

// The label editor on the "段落设置" page's third sub-page: the grid `附加标签列表_高级表格`
// (one row per label: number, name, text and the hidden ID column), the edit boxes
// `标签备注_编辑框` / `标签内容_编辑框` and the buttons "新建标签", "保存标签", "删除标签". The
// grid mirrors the LabelList row for row.
//
// The boxes always show the grid's current row, and "保存标签" writes that row's label (a rename
// is refused only when another label has the name); "新建标签" leaves no row current, so the save
// that follows adds a label and makes its row current.
//
// A save that cannot be done (empty name or text, a name already taken, a full list) says why in
// the status bar and keeps the boxes and a pending new label as they are; deleting a label asks
// first.
//
// The configuration load uses ResetLabelGrid and AddLabel. GUI thread only.
#pragma once

#include <QWidget>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace orvanta {
class LabelList;
}

namespace orvanta::ui {

class Shell;

class LabelEditor : public QWidget {
  Q_OBJECT
 public:
  LabelEditor(Shell& shell, LabelList& labels, QWidget* parent = nullptr);

  // Empties the LabelList and the grid (header only) and sets the columns up.
  void ResetLabelGrid();
  // Adds the label to the list and a row at the end of the grid (the current row stays); the new
  // ID, or LabelList::kNameTaken / kListFull with nothing added.
  int AddLabel(const std::string& name, const std::string& text);

  // The buttons, callable directly.
  void NewLabel();
  void SaveLabel();
  void DeleteLabel();

  [[nodiscard]] bool NewLabelPending() const { return newLabelPending_; }
  // The widgets ShowSourcePage shows and hides with the sub-page.
  [[nodiscard]] QList<QWidget*> Parts() const { return parts_; }

 private:
  void OnCurrentRowChanged(int row);
  // Save works on a pending new label or the current row; delete on the current row.
  void UpdateButtons();

  Shell& shell_;
  LabelList& labels_;
  QTableWidget* grid_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QPlainTextEdit* textEdit_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QList<QWidget*> parts_;
  bool newLabelPending_ = false;
};

}  // namespace orvanta::ui

// The title list group `标题列表_分组框` of the publishing page: the list view `标题列表框`, the
// import / delete / other-operations buttons with their menus, the count label
// `列表总条数_标签` and the manual-entry panel `分组框7`. Typed titles follow the same line rules as
// an imported file (TitleImport.h): blank lines are skipped, the others are kept as typed.
//
// GUI thread only, except UpdateTitleCount, which may be called from any thread. The import runs
// on a pool thread; its rows arrive through the model's batched updates.
#pragma once

#include <QGroupBox>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class MainWindow;
class TitleTableModel;

class TitleListPanel : public QGroupBox {
  Q_OBJECT
 public:
  TitleListPanel(MainWindow& window, AppState& state, QWidget* parent = nullptr);
  ~TitleListPanel() override;

  // "共：" + row count + " 条". Any thread.
  void UpdateTitleCount();
  // Sets the count label's caption as it stands (the generator writes its own format).
  void SetCountCaption(const QString& caption);

  // The operations behind the buttons and menu items.
  void ImportFromFile();
  void ShowManualEntry();
  void AddManualTitles();
  void DeleteSelected();
  void ClearList();
  void ClearStatus();

  [[nodiscard]] TitleTableModel* Model() const { return model_; }
  [[nodiscard]] QTableView* View() const { return view_; }
  // True while a file import is running.
  [[nodiscard]] bool Importing() const { return importing_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void BuildManualPanel();
  // Sizes 序号, 发布类型 and 状态 for their usual texts; 标题 stretches over the rest.
  void FitColumns();

  MainWindow& window_;
  AppState& state_;
  TitleTableModel* model_ = nullptr;
  QTableView* view_ = nullptr;
  QLabel* count_ = nullptr;
  QGroupBox* manual_ = nullptr;
  QPlainTextEdit* manualEdit_ = nullptr;
  QMenu* importMenu_ = nullptr;
  QMenu* otherMenu_ = nullptr;
  bool importing_ = false;
};

// `UpdateTitleCount` for code that only has the main window (a configuration load, a run): finds
// the panel under `window` and refreshes its count label. Any thread.
void UpdateTitleCount(MainWindow& window);

}  // namespace orvanta::ui

// The title list group `标题列表_分组框` of the publishing page: the list view `标题列表框`, the
// import / delete / other-operations buttons with their menus, the count label
// `列表总条数_标签` and the manual-entry panel `分组框7`. Typed titles follow the same line rules as
// an imported file (TitleImport.h): blank lines are skipped, the others are kept as typed.
//
// GUI thread only, except UpdateTitleCount, which may be called from any thread. The import runs
// on a worker of the shell's pool; its rows arrive through the model's batched updates and its
// end comes back as a completion callback. Destroying the panel waits for a running import.
#pragma once

#include <QGroupBox>
#include <atomic>

#include "shell/WorkerThreads.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace orvanta {
class TitleList;
struct TitleFileResult;
}  // namespace orvanta

namespace orvanta::ui {

class Shell;
class TitleTableModel;

class TitleListPanel : public QGroupBox {
  Q_OBJECT
 public:
  // `runActive`: true while a publishing run is active; the list's rows are not deleted then.
  TitleListPanel(Shell& window, TitleList& list, const std::atomic<bool>& runActive,
                 QWidget* parent = nullptr);
  ~TitleListPanel() override;

  // "共：" + row count + " 条". Any thread.
  void UpdateTitleCount();
  // Sets the count label's caption as it stands (the generator and a load write their own).
  void SetCountCaption(const QString& caption);
  // `导入标题_按钮` is hidden while a configuration's titles are loading.
  void SetImportButtonVisible(bool visible);
  // A publishing run keeps the list's rows: import, delete and the other operations wait.
  void SetRunning(bool running);

  // The operations behind the buttons and menu items.
  void ImportFromFile();
  void ShowManualEntry();
  void AddManualTitles();
  void DeleteSelected();
  void ClearList();
  void ClearStatus();
  // Removes the characters GBK cannot carry from the red rows, saying how many changed.
  void StripCharsLackingGbk();

  [[nodiscard]] TitleTableModel* Model() const { return model_; }
  [[nodiscard]] QTableView* View() const { return view_; }
  // True while a file import is running.
  [[nodiscard]] bool Importing() const { return importing_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void BuildManualPanel();
  // The import's end, back on the GUI thread.
  void ImportFinished(const TitleFileResult& result, size_t marked);
  // Sizes 序号, 发布类型 and 状态 for their usual texts; 标题 stretches over the rest.
  void FitColumns();

  Shell& window_;
  TitleList& list_;
  const std::atomic<bool>& runActive_;
  TitleTableModel* model_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QPushButton* deleteButton_ = nullptr;
  QPushButton* otherButton_ = nullptr;
  QTableView* view_ = nullptr;
  QLabel* count_ = nullptr;
  QGroupBox* manual_ = nullptr;
  QPlainTextEdit* manualEdit_ = nullptr;
  QMenu* importMenu_ = nullptr;
  QMenu* otherMenu_ = nullptr;
  bool importing_ = false;
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui

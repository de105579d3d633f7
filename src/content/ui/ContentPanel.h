// The content page ("内容管理"): the description tree `内容管理_树型框` over the ContentLibrary,
// the editor `描述内容_编辑框`, the placeholder insert buttons, the label-name panel and the
// online-editor button; also the choice-mode check box `发布内容选择_选择框`, which lies on the
// publishing page.
//
// The tree mirrors the library: the root "内容管理" (value 0) and one child per entry (value =
// ID), checked = `是否选中`, bold while checked. The editor's text goes into the current entry
// when another entry is shown and when the main window leaves the page (StoreEditor). Deleting an
// entry asks first.
//
// The configuration load and save use the public members (ResetLibrary, AddLoadedContent,
// SelectTreeIndex, SetChoiceMode, CurrentTreeIndex). GUI thread only.
#pragma once

#include <QWidget>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvanta {
class ContentState;
struct Endpoints;
}  // namespace orvanta

namespace orvanta::ui {

class ContentPanel;
class Shell;
ContentPanel* BuildContentPage(Shell& shell, ContentState& content, const Endpoints& endpoints,
                               QWidget& page, QGroupBox& publishControls);

class ContentPanel : public QWidget {
  Q_OBJECT
 public:
  // `endpoints`: where `网页编辑器` opens.
  ContentPanel(Shell& shell, ContentState& content, const Endpoints& endpoints,
               QWidget* parent = nullptr);

  // Empties the tree (root only), the library and the editor; CurrentContentId = 0.
  void ResetLibrary();
  // Adds an entry to the library and its tree item under the root; the new ID, or -1 when the
  // library is full (nothing is added then).
  int AddLoadedContent(const std::string& model, const std::string& name, const std::string& text,
                       bool checked);
  // Makes the tree item at `index` current (0 = the root, 1 = the first entry) and shows it.
  void SelectTreeIndex(int index);
  // Index of the tree's current item in the same numbering; 0 when none.
  [[nodiscard]] int CurrentTreeIndex() const;
  void ExpandRoot();
  // Sets `发布内容选择_选择框` and ContentChoiceMode without the explanation box.
  void SetChoiceMode(bool checkedOnly);
  // Stores the editor's text into the entry of the tree's current item (nothing for the root).
  void StoreEditor();

  // Menu items and buttons, callable directly.
  void NewHtmlContent();
  void NewTextContent();
  void DeleteCurrentContent();
  void ShowLabelNamePanel();
  void HideLabelNamePanel();
  // Inserts 【附加标签,name】 for the chosen name of the panel and hides the panel.
  void InsertChosenLabel();
  void OpenOnlineEditor();

 private:
  friend ContentPanel* BuildContentPage(Shell& shell, ContentState& content,
                                        const Endpoints& endpoints, QWidget& page,
                                        QGroupBox& publishControls);
  void BuildWidgets();
  void NewContent(const char* model, const char* name, const char* text);
  QTreeWidgetItem* AddTreeItem(int id, const QString& name, bool checked);
  void OnCurrentItemChanged(QTreeWidgetItem* current);
  void OnItemChanged(QTreeWidgetItem* item, int column);
  void OnContextMenu();
  void OnChoiceClicked(bool checked);
  void SetBold(QTreeWidgetItem* item, bool bold);

  Shell& shell_;
  ContentState& content_;
  const Endpoints& endpoints_;
  QTreeWidget* tree_ = nullptr;
  QTreeWidgetItem* root_ = nullptr;
  QPlainTextEdit* editor_ = nullptr;
  QMenu* newMenu_ = nullptr;
  QMenu* deleteMenu_ = nullptr;
  QLabel* namePanel_ = nullptr;  // `标签31`, the label-name panel's background
  QListWidget* nameList_ = nullptr;
  QCheckBox* choice_ = nullptr;
  bool updatingTree_ = false;
};

// Builds the content page into `page` and the choice box into `publishControls` (the publishing
// page's `发布控制_分组框`), and hooks the header so leaving the page keeps the edited
// description.
ContentPanel* BuildContentPage(Shell& shell, ContentState& content, const Endpoints& endpoints,
                               QWidget& page, QGroupBox& publishControls);

}  // namespace orvanta::ui

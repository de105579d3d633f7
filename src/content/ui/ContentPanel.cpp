#include "content/ui/ContentPanel.h"

#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/NamedWidgets.h"
#include "shell/Dialogs.h"
#include "shell/EditHelpers.h"
#include "shell/OpenAddress.h"
#include "shell/Shell.h"
#include "content/ContentState.h"
#include "content/ui/EditorText.h"
#include "platform/Endpoints.h"

namespace orvanta::ui {
namespace {

constexpr int kIdRole = Qt::UserRole;

// A null item gives 0, the same value as the root, so a caller rules out both with one test for id
// > 0.
int ItemId(const QTreeWidgetItem* item) {
  return item ? item->data(0, kIdRole).toInt() : 0;
}

}  // namespace

ContentPanel::ContentPanel(Shell& shell, ContentState& content, const Endpoints& endpoints,
                           QWidget* parent)
    : QWidget(parent), shell_(shell), content_(content), endpoints_(endpoints) {
  BuildWidgets();
  ResetLibrary();
}

void ContentPanel::BuildWidgets() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 6, 6, 6);

  auto* left = new QVBoxLayout;
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("内容管理_树型框"));
  tree_->setHeaderHidden(true);
  tree_->setFixedWidth(220);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  tree_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::SelectedClicked);
  left->addWidget(tree_, 1);
  auto* newButton = Named<QPushButton>("新建内容_按钮", "新建内容", this);
  left->addWidget(newButton);
  row->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* inserts = new QHBoxLayout;
  const char* insertButtons[][2] = {{"插入标题_按钮", "【插入标题】"},
                                    {"随机标题_按钮", "【随机标题】"},
                                    {"随机段落_按钮", "【随机段落】"},
                                    {"随机句子_按钮", "【随机句子】"}};
  for (const auto& [name, caption] : insertButtons) {
    QPushButton* b = Named<QPushButton>(name, caption, this);
    // The caption itself is the text inserted, so it must stay identical to the placeholder
    // constants in Placeholders.h; a reworded button would insert text that the expansion does not
    // recognise.
    connect(b, &QPushButton::clicked, this, [this, b] { InsertAtCaret(editor_, b->text()); });
    inserts->addWidget(b);
  }
  auto* labelButton = Named<QPushButton>("插入附加标签_按钮", "【插入附加标签】", this);
  connect(labelButton, &QPushButton::clicked, this, &ContentPanel::ShowLabelNamePanel);
  inserts->addWidget(labelButton);
  inserts->addStretch(1);
  right->addLayout(inserts);

  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName(QStringLiteral("描述内容_编辑框"));
  right->addWidget(editor_, 1);
  auto* editorButton = Named<QPushButton>("打开网页编辑器_按钮", "打开网页编辑器编辑内容", this);
  connect(editorButton, &QPushButton::clicked, this, &ContentPanel::OpenOnlineEditor);
  right->addWidget(editorButton, 0, Qt::AlignLeft);
  row->addLayout(right, 1);

  // Menus pop up at the mouse and follow the tree's current item, not the item under the mouse.
  newMenu_ = new QMenu(QStringLiteral("新建内容"), this);
  newMenu_->setObjectName(QStringLiteral("新建内容"));
  newMenu_->addAction(QStringLiteral("新建HTML内容"), this, &ContentPanel::NewHtmlContent);
  newMenu_->addAction(QStringLiteral("新建纯文本内容"), this, &ContentPanel::NewTextContent);
  deleteMenu_ = new QMenu(QStringLiteral("删除内容"), this);
  deleteMenu_->setObjectName(QStringLiteral("删除内容"));
  deleteMenu_->addAction(QStringLiteral("删除内容"), this, &ContentPanel::DeleteCurrentContent);
  connect(newButton, &QPushButton::clicked, this, [this] { newMenu_->popup(QCursor::pos()); });
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, &ContentPanel::OnContextMenu);
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentItemChanged(current); });
  connect(tree_, &QTreeWidget::itemChanged, this, &ContentPanel::OnItemChanged);

  // The label-name panel floats over the editor; `标签31` is its background.
  namePanel_ = new QLabel(this);
  namePanel_->setObjectName(QStringLiteral("标签31"));
  namePanel_->setAutoFillBackground(true);
  namePanel_->setFrameShape(QFrame::Box);
  // The selector uses the object name so that only the panel turns white, not the widgets inside
  // it; the two names must change together.
  namePanel_->setStyleSheet(QStringLiteral("#标签31 { background: rgb(255,255,255); }"));
  auto* pl = new QVBoxLayout(namePanel_);
  pl->addWidget(new QLabel(QStringLiteral("附加标签名字（双击插入）："), namePanel_));
  nameList_ = new QListWidget(namePanel_);
  nameList_->setObjectName(QStringLiteral("标签列表_列表框"));
  pl->addWidget(nameList_, 1);
  auto* pb = new QHBoxLayout;
  auto* insert = Named<QPushButton>("插入_按钮", "插入", namePanel_);
  auto* cancel = Named<QPushButton>("取消_按钮", "取消", namePanel_);
  pb->addWidget(insert);
  pb->addWidget(cancel);
  pl->addLayout(pb);
  connect(insert, &QPushButton::clicked, this, &ContentPanel::InsertChosenLabel);
  connect(cancel, &QPushButton::clicked, this, &ContentPanel::HideLabelNamePanel);
  connect(nameList_, &QListWidget::itemDoubleClicked, this, [this] { InsertChosenLabel(); });
  // The panel is in no layout, so it takes no room on the page and ShowLabelNamePanel has to place
  // it by hand.
  namePanel_->hide();
}

void ContentPanel::ResetLibrary() {
  // clear() deletes the root too, which leaves root_ dangling until the new one is assigned; the
  // flag keeps the handlers, which compare against root_, out in the meantime.
  updatingTree_ = true;
  tree_->clear();
  root_ = new QTreeWidgetItem(tree_, QStringList(QStringLiteral("内容管理")));
  root_->setData(0, kIdRole, 0);
  root_->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);  // no check box, no renaming
  updatingTree_ = false;
  content_.library.Reset();
  // The old configuration's text would otherwise stay in the editor with no entry behind it.
  editor_->clear();
}

QTreeWidgetItem* ContentPanel::AddTreeItem(int id, const QString& name, bool checked) {
  // The item already belongs to the tree, so each setter below emits itemChanged; without the flag
  // OnItemChanged would treat these initial values as edits. The flag ends as false whatever it
  // was before, so a caller must not rely on its own guard lasting beyond this call.
  updatingTree_ = true;
  auto* item = new QTreeWidgetItem(root_, QStringList(name));
  item->setData(0, kIdRole, id);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                 Qt::ItemIsUserCheckable);
  item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  SetBold(item, checked);
  updatingTree_ = false;
  return item;
}

int ContentPanel::AddLoadedContent(const std::string& model, const std::string& name,
                                   const std::string& text, bool checked) {
  int id = content_.library.AddContent(model, name, text, checked ? 1 : 0);
  // A refused entry gets no item, which keeps tree and library aligned. The new item is not made
  // current; SelectTreeIndex does that.
  if (id > 0) AddTreeItem(id, QString::fromStdString(name), checked);
  return id;
}

void ContentPanel::SelectTreeIndex(int index) {
  // Index 3 means child(2). An index past the last entry gives a null child and leaves the
  // selection as it is. Selecting an entry loads the editor through OnCurrentItemChanged, while
  // selecting the root leaves the editor's text in place.
  QTreeWidgetItem* item = index <= 0 ? root_ : root_->child(index - 1);
  if (item) tree_->setCurrentItem(item);
}

int ContentPanel::CurrentTreeIndex() const {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item || item == root_) return 0;
  return root_->indexOfChild(item) + 1;
}

void ContentPanel::ExpandRoot() {
  tree_->expandItem(root_);
}

void ContentPanel::SetChoiceMode(bool checkedOnly) {
  // setChecked() does not emit clicked, so OnChoiceClicked and its message stay out of this path
  // and the library's mode has to be set here as well. choice_ is null until BuildContentPage
  // assigns it.
  if (choice_) choice_->setChecked(checkedOnly);
  content_.library.SetChoiceMode(checkedOnly ? ContentChoiceMode::k指定随机
                                             : ContentChoiceMode::k全部随机);
}

void ContentPanel::StoreEditor() {
  // With the root or nothing current the ID is 0 and the text is not stored; this is also the
  // state DeleteCurrentContent leaves behind.
  int id = ItemId(tree_->currentItem());
  if (id > 0)
    (void)content_.library.SetContentField(id, "内容文本", FromEditorText(editor_->toPlainText()));
}

void ContentPanel::NewContent(const char* model, const char* name, const char* text) {
  int id = content_.library.AddContent(model, name, text, 0);
  // Clears an older message first, so that after a success no earlier refusal remains in the
  // status line.
  shell_.ShowStatus(QString());
  if (id == -1) {
    shell_.ShowStatus(QStringLiteral("最多建立15个内容！"));
    return;
  }
  QTreeWidgetItem* item = AddTreeItem(id, QString::fromUtf8(name), false);
  tree_->expandItem(root_);
  tree_->setCurrentItem(item);  // shows the new entry (OnCurrentItemChanged)
  tree_->setFocus();
}

void ContentPanel::NewHtmlContent() {
  NewContent("html", "新网页内容", "新网页内容");
}

void ContentPanel::NewTextContent() {
  NewContent("text", "新文本内容", "新文本内容,提示：一般只能是纯文本内容，不可带有HTML标记！");
}

void ContentPanel::DeleteCurrentContent() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item || item == root_) return;
  // A description can be long work; the menu item sits right under the mouse.
  if (AskQuestion(&shell_.Frame(), QStringLiteral("提示："),
                  QStringLiteral("确定要删除内容“%1”吗？").arg(item->text(0))) != QMessageBox::Yes)
    return;
  (void)content_.library.RemoveContent(ItemId(item));
  // OnCurrentItemChanged returns early for the root, so moving the selection there does not reset
  // the library's current ID; it is done here, before the item goes.
  content_.library.SetCurrentContentId(0);
  // The root becomes current so that the editor keeps the deleted text until the user picks
  // another entry (that text is then dropped, as nothing owns it any more).
  tree_->setCurrentItem(root_);
  // Deleting the item also takes it out of the tree. If it were still current, Qt would move to a
  // neighbour and the handler would replace the editor's text.
  delete item;
}

void ContentPanel::OnCurrentItemChanged(QTreeWidgetItem* current) {
  if (updatingTree_ || !current || current == root_) return;
  int id = ItemId(current);
  if (id <= 0) return;
  // The tree's current item is already the new one at this point, so StoreEditor would write the
  // old text into the wrong entry. The library keeps its own current ID, and this one call hands
  // over the outgoing text and fetches the next one.
  std::string text = content_.library.ShowContent(id, FromEditorText(editor_->toPlainText()));
  // setPlainText also drops the undo history, so undo cannot bring one entry's text into another.
  editor_->setPlainText(ToEditorText(text));
}

// The signal does not say what changed, so name and tick are each compared with the library's
// entry and only a difference is written. Unticking an entry whose 是否选中 is 1, for example, leaves
// the name alone, stores "否" and removes the bold font.
void ContentPanel::OnItemChanged(QTreeWidgetItem* item, int column) {
  if (updatingTree_ || !item || item == root_ || column != 0) return;
  int id = ItemId(item);
  auto entry = content_.library.Find(id);
  if (!entry) return;
  std::string name = item->text(0).toStdString();
  if (name != entry->内容名字) (void)content_.library.SetContentField(id, "内容名字", name);
  bool checked = item->checkState(0) == Qt::Checked;
  if (checked != (entry->是否选中 == 1)) {
    (void)content_.library.SetContentField(id, "是否选中", checked ? "是" : "否");
    SetBold(item, checked);
  }
}

void ContentPanel::SetBold(QTreeWidgetItem* item, bool bold) {
  // setFont emits itemChanged as well. The earlier flag value is restored rather than cleared
  // because AddTreeItem calls this while its own guard is up.
  bool was = updatingTree_;
  updatingTree_ = true;
  QFont f = item->font(0);
  f.setBold(bold);
  item->setFont(0, f);
  updatingTree_ = was;
}

// popup() returns at once, so the chosen action runs later and DeleteCurrentContent looks up the
// current item again.
void ContentPanel::OnContextMenu() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return;
  (item == root_ ? newMenu_ : deleteMenu_)->popup(QCursor::pos());
}

// Runs for clicks of the user only; SetChoiceMode covers changes made by code. The mode is set
// after ShowMessage has returned.
void ContentPanel::OnChoiceClicked(bool checked) {
  if (checked) {
    ShowMessage(
        &shell_.Frame(), QStringLiteral("操作提示："),
        QStringLiteral("\"每次随机取一个打勾的内容作产品描述\"意思是：\r\n\r\n\"内容管理\"中，"
                       "从打钩的内容里随机选择一个内容作为每次发布信息的产品供求描述。"));
  }
  content_.library.SetChoiceMode(checked ? ContentChoiceMode::k指定随机
                                         : ContentChoiceMode::k全部随机);
}

void ContentPanel::ShowLabelNamePanel() {
  // The list is refilled at each opening, so labels added or renamed since the last time appear.
  nameList_->clear();
  for (const LabelEntry& e : content_.labels.Labels()) {
    auto* item = new QListWidgetItem(QString::fromStdString(e.标签备注), nameList_);
    item->setData(Qt::UserRole, e.ID);
  }
  // Preselecting the first name lets the insert button work at once. With no labels nothing is
  // current, and InsertChosenLabel returns with the panel still open.
  if (nameList_->count() > 0) nameList_->setCurrentRow(0);
  QRect over = editor_->geometry();
  // The height is the editor's less 20, kept within 160 to 320: an editor 500 high gives 320, 200
  // gives 180 and 100 gives 160. Editor and panel share the same parent, so the editor's geometry
  // can be used directly as coordinates.
  QSize size(280, std::min(320, std::max(160, over.height() - 20)));
  namePanel_->setGeometry(over.x() + 20, over.y() + 10, size.width(), size.height());
  namePanel_->show();
  namePanel_->raise();
  nameList_->setFocus();
}

void ContentPanel::HideLabelNamePanel() {
  namePanel_->hide();
}

void ContentPanel::InsertChosenLabel() {
  QListWidgetItem* item = nameList_->currentItem();
  if (!item) return;
  QString name = item->text();
  HideLabelNamePanel();
  // The reference holds the label's name, not its ID, so after the label is renamed or deleted
  // ExpandLabels no longer finds it under this name.
  InsertAtCaret(editor_, QStringLiteral("【附加标签,") + name + QStringLiteral("】"));
}

void ContentPanel::OpenOnlineEditor() {
  const std::string& url = endpoints_.OnlineEditorUrl;
  if (url.empty()) {
    shell_.ShowStatus(QStringLiteral("未设置网页编辑器地址"));
    return;
  }
  (void)OpenInWebBrowser(&shell_.Frame(), QStringLiteral("网页编辑器"),
                         QUrl(QString::fromStdString(url)));
}

ContentPanel* BuildContentPage(Shell& shell, ContentState& content, const Endpoints& endpoints,
                               QWidget& page, QGroupBox& publishControls) {
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = new ContentPanel(shell, content, endpoints, &page);
  panel->setObjectName(QStringLiteral("内容管理_面板"));
  layout->addWidget(panel);

  // The choice box sits on the publishing page beside the other publishing controls.
  auto* choice = new QCheckBox(QStringLiteral(" 每次随机取一个打勾的内容作产品描述"), &publishControls);
  choice->setObjectName(QStringLiteral("发布内容选择_选择框"));
  if (publishControls.layout()) publishControls.layout()->addWidget(choice);
  panel->choice_ = choice;
  QObject::connect(choice, &QCheckBox::clicked, panel, &ContentPanel::OnChoiceClicked);
  panel->SetChoiceMode(false);

  QPointer<ContentPanel> guarded(panel);
  shell.AddBeforePageSwitchHook([guarded](Page from) {
    if (from == Page::k内容管理 && guarded) guarded->StoreEditor();
  });
  return panel;
}

}  // namespace orvanta::ui

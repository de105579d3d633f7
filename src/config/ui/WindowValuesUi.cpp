#include "config/ui/WindowValuesUi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>

#include "content/ContentState.h"
#include "content/ui/ContentPanel.h"
#include "content/ui/EditorText.h"
#include "content/ui/LabelEditor.h"
#include "content/ui/SourcesPanel.h"

namespace orvanta::ui {
namespace {

// The input control named `name` if it is a W.
template <class W>
W* Input(const WindowControls& controls, const QString& name) {
  // The search ends at the first widget with this name. If that widget is of another class the
  // cast gives null, and callers skip it just like a missing name.
  for (QWidget* w : controls.inputs)
    if (w->objectName() == name) return qobject_cast<W*>(w);
  return nullptr;
}

bool ItemsHidden(const QWidget& w) {
  // A widget without the property yields an empty string here and so counts as not hidden.
  return w.property("tag").toString() == QStringLiteral("假");
}

// The casts pick the kind, and the kind picks which members get filled. List and combo entries are
// stored as pairs of the integer under Qt::UserRole and the shown text, the form
// ApplyInputControls rebuilds them from. An item whose data is no integer is stored with 0.
InputControl GatherInput(QWidget& w) {
  InputControl c;
  c.name = w.objectName().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(&w)) {
    c.kind = InputControl::Kind::kEdit;
    c.text = edit->text().toStdString();
  } else if (auto* list = qobject_cast<QListWidget*>(&w)) {
    c.kind = InputControl::Kind::kList;
    // -1 when no row is current; ApplyInputControls turns it back into no selection.
    c.select = list->currentRow();
    // The items are still gathered when this is set; the flag makes a later load leave the
    // widget's own items in place.
    c.itemsHidden = ItemsHidden(w);
    for (int i = 0; i < list->count(); ++i)
      c.items.emplace_back(list->item(i)->data(Qt::UserRole).toInt(),
                           list->item(i)->text().toStdString());
  } else if (auto* combo = qobject_cast<QComboBox*>(&w)) {
    c.kind = InputControl::Kind::kCombo;
    c.select = combo->currentIndex();
    c.itemsHidden = ItemsHidden(w);
    for (int i = 0; i < combo->count(); ++i)
      c.items.emplace_back(combo->itemData(i).toInt(), combo->itemText(i).toStdString());
  } else {
    c.kind = InputControl::Kind::kGrid;  // grids, labels, browsers: not stored
  }
  return c;
}

}  // namespace

WindowValues GatherWindowValues(const WindowControls& controls) {
  WindowValues v;
  v.intervalFrom = controls.intervalFrom->text().toStdString();
  v.intervalTo = controls.intervalTo->text().toStdString();
  v.titlePattern = controls.titlePattern->text().toStdString();
  for (size_t i = 0; i < v.words.size(); ++i)
    v.words[i] = FromEditorText(controls.words[i]->toPlainText());
  v.sourcePage = controls.sources->CurrentSourcePage();
  // Flushes pending typing into the library entry, so library contents read after this call are up
  // to date.
  controls.content->StoreEditor();
  v.contentTreeIndex = controls.content->CurrentTreeIndex();
  // The fixed name table sets the order of the stored inputs, whatever order the page lists its
  // widgets in. Asking for a plain QWidget lets a control of any class through.
  for (const char* name : kInputControlNames)
    if (auto* w = Input<QWidget>(controls, QString::fromUtf8(name)))
      v.inputs.push_back(GatherInput(*w));
  return v;
}

void ApplyContentValue(const WindowControls& controls, const ContentValue& value) {
  ContentPanel& panel = *controls.content;
  panel.ResetLibrary();
  // Counts only the entries that received a positive ID, which bounds the index below. With 3
  // added, a stored index of 5 or 0 selects 1, while 3 is kept.
  int added = 0;
  for (const ContentValue::Entry& e : value.entries)
    if (panel.AddLoadedContent(e.model, e.name, e.text, e.checked) > 0) ++added;
  // An index naming no entry (not written by a save) falls back to the first entry.
  int select = value.select >= 1 && value.select <= added ? value.select : 1;
  // An empty library has no entry to select, so the selection is left alone.
  if (added > 0) panel.SelectTreeIndex(select);
  panel.SetChoiceMode(value.checkedOnly);
  panel.ExpandRoot();
}

void ApplyIntervalValue(const WindowControls& controls, const IntervalValue& value) {
  if (value.from) controls.intervalFrom->setText(QString::fromStdString(*value.from));
  if (value.to) controls.intervalTo->setText(QString::fromStdString(*value.to));
}

void ApplySourcesValue(const WindowControls& controls, const ContentState& content,
                       const SourcesValue& value) {
  std::string sentences = value.sentences ? value.sentences->text : content.sentences.Text();
  std::string paragraphs =
      value.paragraphs ? value.paragraphs->text : content.paragraphs.Text();
  SourcesPanel& panel = *controls.sources;
  panel.SetPoolTexts(sentences, paragraphs);
  if (value.sentences) panel.SetSentencesTitle(QString::fromStdString(value.sentences->title));
  if (value.paragraphs) panel.SetParagraphsTitle(QString::fromStdString(value.paragraphs->title));
  if (value.pageToShow > 0) panel.ShowSourcePage(value.pageToShow);
}

void ApplyInputControls(const WindowControls& controls, const std::vector<InputControl>& inputs) {
  for (const InputControl& c : inputs) {
    const QString name = QString::fromStdString(c.name);
    switch (c.kind) {
      case InputControl::Kind::kEdit:
        if (auto* edit = Input<QLineEdit>(controls, name))
          edit->setText(QString::fromStdString(c.text));
        break;
      case InputControl::Kind::kList:
        if (auto* list = Input<QListWidget>(controls, name)) {
          // With hidden items only the selection is applied, checked against the items the widget
          // already has.
          if (!c.itemsHidden) {
            list->clear();
            for (const auto& [value, text] : c.items) {
              // Passing the list as parent appends the item and gives the list ownership, so no
              // separate add call is needed.
              auto* item = new QListWidgetItem(QString::fromStdString(text), list);
              item->setData(Qt::UserRole, value);
            }
          }
          // The range test runs after the refill, so it uses the new count: with 4 rows, 3 is
          // accepted and 4 clears the selection.
          list->setCurrentRow(c.select >= 0 && c.select < list->count() ? c.select : -1);
        }
        break;
      case InputControl::Kind::kCombo:
        if (auto* combo = Input<QComboBox>(controls, name)) {
          if (!c.itemsHidden) {
            combo->clear();
            for (const auto& [value, text] : c.items)
              combo->addItem(QString::fromStdString(text), value);
          }
          // Set even for -1, because a combo box that was empty selects its first item by itself
          // when one is added.
          combo->setCurrentIndex(c.select >= 0 && c.select < combo->count() ? c.select : -1);
        }
        break;
      case InputControl::Kind::kGrid:
        if (auto* grid = Input<QTableWidget>(controls, name)) {
          // Rows must exist before setItem can place cells in them. Surplus old rows are dropped
          // here, and an empty grid value leaves no rows.
          grid->setRowCount(static_cast<int>(c.grid.size()));
          // Only widens the table: columns beyond the sixth stay, and the loop below doesn't write
          // to them.
          if (grid->columnCount() < 6) grid->setColumnCount(6);
          for (int r = 0; r < static_cast<int>(c.grid.size()); ++r)
            for (int col = 0; col < 6; ++col)
              grid->setItem(r, col, new QTableWidgetItem(QString::fromStdString(c.grid[r][col])));
        }
        break;
    }
  }
}

// With fewer than three word lists, the remaining boxes keep their text. The title pattern is set
// in every case, even when empty.
void ApplyGeneratorValue(const WindowControls& controls, const GeneratorValue& value) {
  // The boxes are chosen by position; a fourth word list has no box.
  for (size_t i = 0; i < value.words.size() && i < controls.words.size(); ++i)
    controls.words[i]->setPlainText(ToEditorText(value.words[i]));
  controls.titlePattern->setText(QString::fromStdString(value.pattern));
}

void ApplyLabelsValue(const WindowControls& controls,
                      const std::vector<std::pair<std::string, std::string>>& labels) {
  LabelEditor& editor = *controls.sources->Labels();
  // Clearing first makes the loaded labels replace the present ones. The result of each AddLabel
  // is dropped, so a label that can't be added doesn't stop those after it.
  editor.ResetLabelGrid();
  for (const auto& [name, text] : labels) (void)editor.AddLabel(name, text);
}

}  // namespace orvanta::ui

#include "config/ui/WindowValuesUi.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>

#include "shell/AppState.h"
#include "shell/MainWindow.h"
#include "content/ui/ContentPanel.h"
#include "content/ui/EditorText.h"
#include "content/ui/LabelEditor.h"
#include "content/ui/SourcesPanel.h"

namespace orvanta::ui {
namespace {

template <class W>
W* Find(QWidget& in, const char* name) {
  return in.findChild<W*>(QString::fromUtf8(name));
}

std::string LineText(MainWindow& window, const char* name) {
  auto* edit = Find<QLineEdit>(window, name);
  return edit ? edit->text().toStdString() : std::string();
}

bool ItemsHidden(const QWidget& w) {
  return w.property("tag").toString() == QStringLiteral("假");
}

InputControl GatherInput(QWidget& w) {
  InputControl c;
  c.name = w.objectName().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(&w)) {
    c.kind = InputControl::Kind::kEdit;
    c.text = edit->text().toStdString();
  } else if (auto* list = qobject_cast<QListWidget*>(&w)) {
    c.kind = InputControl::Kind::kList;
    c.select = list->currentRow();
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

WindowValues GatherWindowValues(MainWindow& window) {
  WindowValues v;
  v.intervalFrom = LineText(window, "发布间隔起始_编辑框");
  v.intervalTo = LineText(window, "发布间隔结束_编辑框");
  v.titlePattern = LineText(window, "标题格式_编辑框");
  const char* words[3] = {"字符1_编辑框", "字符2_编辑框", "字符3_编辑框"};
  for (int i = 0; i < 3; ++i)
    if (auto* edit = Find<QPlainTextEdit>(window, words[i]))
      v.words[i] = FromEditorText(edit->toPlainText());
  if (auto* sources = window.findChild<SourcesPanel*>())
    v.sourcePage = sources->CurrentSourcePage();
  if (auto* content = window.findChild<ContentPanel*>()) {
    content->StoreEditor();
    v.contentTreeIndex = content->CurrentTreeIndex();
  }
  for (const char* name : kInputControlNames)
    if (auto* w = Find<QWidget>(window, name)) v.inputs.push_back(GatherInput(*w));
  return v;
}

void ApplyContentValue(MainWindow& window, const ContentValue& value) {
  ContentLibrary& library = window.State().content.library;
  auto* panel = window.findChild<ContentPanel*>();
  if (panel) {
    panel->ResetLibrary();
  } else {
    library.Reset();
  }
  int added = 0;
  for (const ContentValue::Entry& e : value.entries) {
    int id = panel ? panel->AddLoadedContent(e.model, e.name, e.text, e.checked)
                   : library.AddContent(e.model, e.name, e.text, e.checked ? 1 : 0);
    if (id > 0) ++added;
  }
  // An index naming no entry (not written by a save) falls back to the first entry.
  int select = value.select >= 1 && value.select <= added ? value.select : 1;
  if (panel) {
    if (added > 0) panel->SelectTreeIndex(select);
    panel->SetChoiceMode(value.checkedOnly);
    panel->ExpandRoot();
  } else {
    auto items = library.Items();
    if (added > 0) library.SetCurrentContentId(items[select - 1].ID);
    library.SetChoiceMode(value.checkedOnly ? ContentChoiceMode::k指定随机
                                            : ContentChoiceMode::k全部随机);
  }
}

void ApplyIntervalValue(MainWindow& window, const IntervalValue& value) {
  if (auto* from = Find<QLineEdit>(window, "发布间隔起始_编辑框"); from && value.from)
    from->setText(QString::fromStdString(*value.from));
  if (auto* to = Find<QLineEdit>(window, "发布间隔结束_编辑框"); to && value.to)
    to->setText(QString::fromStdString(*value.to));
}

void ApplySourcesValue(MainWindow& window, AppState& state, const SourcesValue& value) {
  std::string sentences = value.sentences ? value.sentences->text : state.content.sentences.Text();
  std::string paragraphs =
      value.paragraphs ? value.paragraphs->text : state.content.paragraphs.Text();
  auto* panel = window.findChild<SourcesPanel*>();
  if (panel) {
    panel->SetPoolTexts(sentences, paragraphs);
  } else {
    state.content.sentences.SetText(sentences);
    state.content.paragraphs.SetText(paragraphs);
  }
  if (value.sentences)
    if (auto* label = Find<QLabel>(window, "tab4_1"))
      label->setText(QString::fromStdString(value.sentences->title));
  if (value.paragraphs)
    if (auto* label = Find<QLabel>(window, "tab4_2"))
      label->setText(QString::fromStdString(value.paragraphs->title));
  if (panel && value.pageToShow > 0) panel->ShowSourcePage(value.pageToShow);
}

void ApplyInputControls(MainWindow& window, const std::vector<InputControl>& controls) {
  QWidget* tabs = window.Tabs();
  for (const InputControl& c : controls) {
    const QString name = QString::fromStdString(c.name);
    switch (c.kind) {
      case InputControl::Kind::kEdit:
        if (auto* edit = tabs->findChild<QLineEdit*>(name))
          edit->setText(QString::fromStdString(c.text));
        break;
      case InputControl::Kind::kList:
        if (auto* list = tabs->findChild<QListWidget*>(name)) {
          if (!c.itemsHidden) {
            list->clear();
            for (const auto& [value, text] : c.items) {
              auto* item = new QListWidgetItem(QString::fromStdString(text), list);
              item->setData(Qt::UserRole, value);
            }
          }
          list->setCurrentRow(c.select >= 0 && c.select < list->count() ? c.select : -1);
        }
        break;
      case InputControl::Kind::kCombo:
        if (auto* combo = tabs->findChild<QComboBox*>(name)) {
          if (!c.itemsHidden) {
            combo->clear();
            for (const auto& [value, text] : c.items)
              combo->addItem(QString::fromStdString(text), value);
          }
          combo->setCurrentIndex(c.select >= 0 && c.select < combo->count() ? c.select : -1);
        }
        break;
      case InputControl::Kind::kGrid:
        if (auto* grid = tabs->findChild<QTableWidget*>(name)) {
          grid->setRowCount(static_cast<int>(c.grid.size()));
          if (grid->columnCount() < 6) grid->setColumnCount(6);
          for (int r = 0; r < static_cast<int>(c.grid.size()); ++r)
            for (int col = 0; col < 6; ++col)
              grid->setItem(r, col, new QTableWidgetItem(QString::fromStdString(c.grid[r][col])));
        }
        break;
    }
  }
}

void ApplyGeneratorValue(MainWindow& window, const GeneratorValue& value) {
  // The boxes are chosen by position; a fourth word list has no box.
  for (size_t i = 0; i < value.words.size(); ++i) {
    std::string name = "字符" + std::to_string(i + 1) + "_编辑框";
    if (auto* edit = Find<QPlainTextEdit>(window, name.c_str()))
      edit->setPlainText(ToEditorText(value.words[i]));
  }
  if (auto* pattern = Find<QLineEdit>(window, "标题格式_编辑框"))
    pattern->setText(QString::fromStdString(value.pattern));
}

void ApplyLabelsValue(MainWindow& window, AppState& state,
                      const std::vector<std::pair<std::string, std::string>>& labels) {
  LabelEditor* editor = window.findChild<LabelEditor*>();
  if (editor) {
    editor->ResetLabelGrid();
  } else {
    state.content.labels.Clear();
  }
  for (const auto& [name, text] : labels) {
    if (editor) {
      (void)editor->AddLabel(name, text);
    } else {
      (void)state.content.labels.AddLabel(name, text);
    }
  }
}

}  // namespace orvanta::ui

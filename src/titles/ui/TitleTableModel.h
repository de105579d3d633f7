// The item model behind `标题列表框`: a thin QAbstractTableModel over the core TitleList, with
// the four columns 序号, 标题, 发布类型, 状态. It keeps the view's selection model and the
// list's selection in step both ways.
//
// Rows written by worker threads reach the view in batches: the list's observer only records
// what changed and arms a short timer on the GUI thread; when it fires, appended rows are
// announced with one beginInsertRows for the whole run, removals and replacements with one
// model reset, cell writes with one dataChanged over the touched range. Changes made on the GUI
// thread can be shown at once with Flush().
//
// A row whose title GBK cannot carry (TitleList::TitleLacksGbk) is drawn in red on a pale red
// ground, with LacksGbkHint in its tooltip; 标题 and 状态 cells carry their whole text as the
// tooltip, since the view cuts them. All through the data roles, so a million rows cost nothing
// until they are drawn or hovered.
//
// Thread-safety: the model lives on the GUI thread; only the observer callback runs elsewhere,
// and it touches nothing but the pending-change record under its own mutex.
#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/ObserverList.h"

class QTimer;

namespace orvanta {
class TitleList;
}

namespace orvanta::ui {

class TitleTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kColumns = 4;
  static constexpr int kTitleColumn = 1;
  static constexpr int kStatusColumn = 3;

  explicit TitleTableModel(TitleList& list, QObject* parent = nullptr);
  ~TitleTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Follows (and drives) this selection model: the view's.
  void BindSelection(QItemSelectionModel* selection);

  // Brings the view up to date with the list now (GUI thread).
  void Flush();

  [[nodiscard]] TitleList& List() const { return list_; }

  // What the program knows of a title's last publication (its journal entry), as tooltip text;
  // empty: nothing. Called on the GUI thread while a failed row is hovered, so it must answer
  // at once, from what it knows (a read of the journal runs elsewhere).
  using LastPublicationLookup = std::function<QString(const std::string& title)>;
  // Failed rows (状态 "发布失败...") add the lookup's text to their tooltip.
  void SetLastPublicationLookup(LastPublicationLookup lookup) {
    lastPublication_ = std::move(lookup);
  }

  // The tooltip of a row whose title GBK cannot carry.
  [[nodiscard]] static QString LacksGbkHint();
  // What a status message adds when `rows` of the titles just added are so marked ("" for 0).
  [[nodiscard]] static QString LacksGbkNote(size_t rows);

 private:
  [[nodiscard]] QVariant CellText(size_t row, int column) const;
  [[nodiscard]] QVariant ToolTip(size_t row, int column) const;
  void OnListChanged(int kind, size_t first, size_t count);  // any thread
  void OnViewSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  void PushSelectionToView();

  TitleList& list_;
  LastPublicationLookup lastPublication_;
  ObserverHandle observer_;
  QTimer* timer_ = nullptr;
  QPointer<QItemSelectionModel> selection_;
  int shownRows_ = 0;
  uint64_t shownVersion_ = 0;
  bool applyingFromView_ = false;  // GUI thread only
  bool pushingToView_ = false;     // GUI thread only

  // Pending changes, written by the observer on any thread.
  std::mutex pendingMutex_;
  bool pendingArmed_ = false;
  bool pendingSelection_ = false;
  size_t dirtyFirst_ = SIZE_MAX;
  size_t dirtyLast_ = 0;
};

}  // namespace orvanta::ui

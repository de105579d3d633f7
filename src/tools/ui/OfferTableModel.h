// The item model behind `供求信息内容_超级列表框`: a thin QAbstractTableModel over the core
// OfferList with the six columns of OfferRow (column 0 is the row's check box only).
//
// The model mirrors the list's row keys on the GUI thread. Workers change the list from their
// threads; the list's observer only notes that something changed and arms a short timer, and at
// the flush the mirror catches up: removed rows leave with beginRemoveRows (the view keeps its
// place), appended rows arrive in one beginInsertRows, changed cells are repainted. A list of
// 100,000 offers therefore costs one linear pass per flush, never per row change.
//
// Thread-safety: lives on the GUI thread; only the observer runs elsewhere, touching nothing but
// an atomic flag and PostToUi.
#pragma once

#include <QAbstractTableModel>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/ObserverList.h"

class QTimer;

namespace orvanta {
class OfferList;
}

namespace orvanta::ui {

class OfferTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kColumns = 6;
  // Starting widths; the panel widens the ID column to fit real IDs and stretches the last.
  static constexpr int kColumnWidths[kColumns] = {25, 70, 270, 90, 260, 70};

  explicit OfferTableModel(OfferList& list, QObject* parent = nullptr);
  ~OfferTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Brings the view up to date with the list now (GUI thread).
  void Flush();

 private:
  void OnListChanged();  // any thread

  OfferList& list_;
  ObserverHandle observer_;
  QTimer* timer_ = nullptr;
  std::vector<std::uint64_t> shownKeys_;  // GUI thread
  std::atomic<bool> armed_{false};
};

}  // namespace orvanta::ui

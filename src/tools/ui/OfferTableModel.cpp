#include "tools/ui/OfferTableModel.h"

#include <QTimer>
#include <algorithm>

#include "shell/PostToUi.h"
#include "tools/OfferList.h"

namespace orvanta::ui {
namespace {

// Gathers a worker's many small changes into one view update while the list still looks live.
constexpr int kFlushDelayMs = 40;

QString Cell(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

OfferTableModel::OfferTableModel(OfferList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(kFlushDelayMs);
  connect(timer_, &QTimer::timeout, this, &OfferTableModel::Flush);
  shownKeys_ = list_.Keys();
  observer_ = list_.AddObserver([this](const OfferListChange&) { OnListChanged(); });
}

OfferTableModel::~OfferTableModel() {
  observer_.Reset();
}

void OfferTableModel::OnListChanged() {
  if (armed_.exchange(true)) return;
  PostToUi(this, [this] {
    if (!timer_->isActive()) timer_->start();
  });
}

void OfferTableModel::Flush() {
  armed_ = false;
  const std::vector<std::uint64_t> keys = list_.Keys();
  // The list only appends at its end and removes anywhere, and keys are never reused: walking
  // both in order finds every removed row, and whatever lies beyond is new.
  size_t j = 0;
  std::vector<std::pair<int, int>> removed;  // [first, last] runs, top to bottom
  for (size_t i = 0; i < shownKeys_.size(); ++i) {
    const int row = static_cast<int>(i);
    if (j < keys.size() && keys[j] == shownKeys_[i]) {
      ++j;
    } else if (!removed.empty() && removed.back().second == row - 1) {
      removed.back().second = row;
    } else {
      removed.emplace_back(row, row);
    }
  }
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
    beginRemoveRows({}, it->first, it->second);
    shownKeys_.erase(shownKeys_.begin() + it->first, shownKeys_.begin() + it->second + 1);
    endRemoveRows();
  }
  if (!std::equal(shownKeys_.begin(), shownKeys_.end(), keys.begin(),
                  keys.begin() + static_cast<std::ptrdiff_t>(j))) {
    beginResetModel();  // not the shape the list produces; show it afresh
    shownKeys_ = keys;
    endResetModel();
    return;
  }
  if (keys.size() > shownKeys_.size()) {
    beginInsertRows({}, static_cast<int>(shownKeys_.size()), static_cast<int>(keys.size()) - 1);
    shownKeys_ = keys;
    endInsertRows();
  }
  if (!shownKeys_.empty()) {
    emit dataChanged(index(0, 0), index(static_cast<int>(shownKeys_.size()) - 1, kColumns - 1));
  }
}

int OfferTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shownKeys_.size());
}

int OfferTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant OfferTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(shownKeys_.size())) return {};
  // Titles, addresses and reasons outgrow their columns: the tool tip shows them whole.
  const bool tip = role == Qt::ToolTipRole &&
                   (index.column() == 2 || index.column() == 4 || index.column() == 5);
  if (role != Qt::DisplayRole && !tip && !(role == Qt::CheckStateRole && index.column() == 0)) {
    return {};
  }
  // A row removed since the last flush shows empty until the flush takes it away.
  std::optional<OfferRow> row = list_.Row(shownKeys_[static_cast<size_t>(index.row())]);
  if (!row) return {};
  switch (index.column()) {
    case 0:
      return role == Qt::CheckStateRole ? QVariant(row->ticked ? Qt::Checked : Qt::Unchecked)
                                        : QVariant();
    case 1:
      return Cell(row->id);
    case 2:
      return Cell(row->title);
    case 3:
      return Cell(row->date);
    case 4:
      return Cell(row->address);
    case 5:
      return Cell(row->result);
    default:
      return {};
  }
}

bool OfferTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole ||
      index.row() >= static_cast<int>(shownKeys_.size())) {
    return false;
  }
  const bool ticked = value.toInt() == Qt::Checked;
  if (!list_.SetTicked(shownKeys_[static_cast<size_t>(index.row())], ticked)) return false;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags OfferTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant OfferTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kHeaders[kColumns] = {"",         "ID号",     "标题",
                                                 "更新日期", "信息网址", "处理结果"};
  return section >= 0 && section < kColumns ? QString::fromUtf8(kHeaders[section]) : QVariant();
}

}  // namespace orvanta::ui

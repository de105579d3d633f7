#include "journal/ui/JournalModel.h"

#include <QDateTime>
#include <algorithm>
#include <limits>
#include <system_error>

#include "platform/Database.h"

namespace orvanta::ui {
namespace {

QString ReadFailureText(const DbError& error) {
  return QStringLiteral("读取发布记录失败：") + QString::fromStdString(DescribeForSeller(error));
}

// 序号's place in JournalColumnTitles.
constexpr int kNumberColumn = 3;

}  // namespace

// The order must match the cases of JournalCellText, and the number of titles must equal
// kColumnCount.
QStringList JournalColumnTitles() {
  return {QStringLiteral("时间"),       QStringLiteral("配置"),     QStringLiteral("账号"),
          QStringLiteral("序号"),       QStringLiteral("标题"),     QStringLiteral("发布类型"),
          QStringLiteral("结果"),       QStringLiteral("原因"),     QStringLiteral("HTTP状态"),
          QStringLiteral("用时(毫秒)"), QStringLiteral("信息编号"), QStringLiteral("上线核对")};
}

QString JournalLocalTime(std::int64_t timeUtc) {
  return QDateTime::fromSecsSinceEpoch(timeUtc).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// JournalLastPublicationText also asks for columns 0, 6, 7 and 8 by number, so moving a column
// means changing that function as well.
QString JournalCellText(const JournalRow& row, int column) {
  const JournalEntry& e = row.entry;
  switch (column) {
    case 0:
      return JournalLocalTime(e.timeUtc);
    case 1:
      return QString::fromStdString(e.configuration);
    case 2:
      return QString::fromStdString(e.account);
    case 3:
      return QString::number(e.rowNumber);
    case 4:
      return QString::fromStdString(e.title);
    case 5:
      return QString::fromStdString(e.publishType);
    case 6:
      return QString::fromUtf8(JournalOutcomeText(e.outcome));
    case 7:
      return QString::fromStdString(e.reason);
    // 0: nothing was posted or no answer came; an empty cell says so better than a zero.
    case 8:
      return e.httpStatus ? QString::number(e.httpStatus) : QString();
    case 9:
      return QString::number(e.elapsedMs);
    case 10:
      return QString::fromStdString(e.offerId);
    case 11:
      return row.live ? QString::fromUtf8(LiveStateText(*row.live)) : QString();
    default:
      return {};
  }
}

QString JournalLastPublicationText(const JournalRow& row) {
  QString text = QStringLiteral("最近发布记录：\n时间：") + JournalCellText(row, 0) +
                 QStringLiteral("\n结果：") + JournalCellText(row, 6);
  // An empty reason loses its whole line, while a missing HTTP status keeps its line and reads
  // 无回答.
  if (!row.entry.reason.empty()) text += QStringLiteral("\n原因：") + JournalCellText(row, 7);
  text += QStringLiteral("\nHTTP状态：") +
          (row.entry.httpStatus ? JournalCellText(row, 8) : QStringLiteral("无回答"));
  return text;
}

JournalModel::JournalModel(JournalStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store) {}

JournalModel::~JournalModel() {
  // The completion steps use this model's members, so the workers are stopped while those still
  // exist.
  workers_.StopAll();
}

void JournalModel::SetFilter(JournalFilter filter) {
  filter_ = std::move(filter);
  Reload();
}

void JournalModel::Reload() {
  // From here on, answers to earlier counts and block reads no longer match and are dropped.
  const std::uint64_t generation = ++generation_;
  counting_ = true;
  // The old blocks stay on screen until the new count arrives: no flicker to empty.
  auto result = std::make_shared<std::optional<DbResult<std::int64_t>>>();
  JournalStore* store = &store_;
  try {
    workers_.Start(
        [store, filter = filter_, result](std::stop_token) { *result = store->Count(filter); },
        this,
        [this, generation, result] {
          // A dropped answer leaves counting_ alone, because that flag now belongs to the newer
          // Reload.
          if (generation != generation_ || !*result) return;
          counting_ = false;
          if (!(*result)->HasValue()) {
            emit readFailed(ReadFailureText((*result)->Error()));
            return;
          }
          // Cache and count change together inside the reset, so the view never pairs old blocks
          // with a new count. requested_ is emptied too: a block whose outdated answer gets
          // dropped would otherwise stay marked and never be read again.
          beginResetModel();
          blocks_.clear();
          recent_.clear();
          requested_.clear();
          count_ = (*result)->Value();
          endResetModel();
          emit countChanged(count_);
        });
  } catch (const std::system_error&) {
    counting_ = false;
    emit readFailed(QStringLiteral("读取发布记录失败：无法启动读取线程"));
  }
}

// Only looks into the cache: it neither starts a read nor marks the block as recently shown. With
// blocks of 200, row 450 is entry 50 of block 2.
std::optional<JournalRow> JournalModel::RowAt(int row) const {
  auto it = blocks_.find(row / kBlockRows);
  if (it == blocks_.end()) return std::nullopt;
  const size_t at = static_cast<size_t>(row % kBlockRows);
  if (at >= it->second.rows.size()) return std::nullopt;
  return it->second.rows[at];
}

int JournalModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, and the count is -1 before the first answer.
  if (parent.isValid() || count_ <= 0) return 0;
  return static_cast<int>(std::min<std::int64_t>(count_, std::numeric_limits<int>::max()));
}

int JournalModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const int block = index.row() / kBlockRows;
  auto it = blocks_.find(block);
  if (it == blocks_.end()) {
    // Returns at once; StoreBlock's dataChanged later brings the view back for the real text.
    RequestBlock(block);
    return index.column() == 0 && role == Qt::DisplayRole ? QString::fromUtf8(kPlaceholder)
                                                          : QVariant();
  }
  // Touch changes only the recency list, so the iterator into blocks_ stays valid below.
  Touch(block);
  const size_t at = static_cast<size_t>(index.row() % kBlockRows);
  // Entries removed by another program since the count: the row stays empty until a reload.
  if (at >= it->second.rows.size()) return {};
  const QString text = JournalCellText(it->second.rows[at], index.column());
  // Only texts longer than 20 characters get a tooltip.
  if (role == Qt::ToolTipRole) return text.size() > 20 ? QVariant(text) : QVariant();
  return text;
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The list renumbers its rows after a deletion, so an old entry's number may now name another
  // row, and two entries may share one: say what the number is.
  if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && section == kNumberColumn)
    return QStringLiteral("序号：发布时该标题在标题列表中的行号（删除行后列表会重新编号）");
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  const QStringList titles = JournalColumnTitles();
  return section >= 0 && section < titles.size() ? QVariant(titles[section]) : QVariant();
}

void JournalModel::RequestBlock(int block) const {
  // The view calls data() for many cells of the same block; the insert succeeds only for the
  // first, so one read runs per block.
  if (!requested_.insert(block).second) return;
  // data() is const, but the completion step changes the model and emits its signals.
  auto* self = const_cast<JournalModel*>(this);
  const std::uint64_t generation = generation_;
  auto result = std::make_shared<std::optional<DbResult<std::vector<JournalRow>>>>();
  JournalStore* store = &store_;
  try {
    workers_.Start(
        [store, filter = filter_, block, result](std::stop_token) {
          *result = store->RowsAt(filter, std::int64_t(block) * kBlockRows, kBlockRows);
        },
        self,
        [self, generation, block, result] {
          // An outdated answer must not clear the mark in requested_, which may by now stand for a
          // newer read of the same block number.
          if (generation != self->generation_ || !*result) return;
          if (!(*result)->HasValue()) {
            // Asked again when the row is next shown.
            self->requested_.erase(block);
            emit self->readFailed(ReadFailureText((*result)->Error()));
            return;
          }
          self->StoreBlock(generation, block, std::move((*result)->Value()));
        });
  } catch (const std::system_error&) {
    // No signal is sent here; with the mark gone, the next data() call for this block tries again.
    requested_.erase(block);
  }
}

void JournalModel::StoreBlock(std::uint64_t generation, int block, std::vector<JournalRow> rows) {
  if (generation != generation_) return;
  requested_.erase(block);
  blocks_[block] = Block{std::move(rows)};
  // Touched before the eviction below, so the new block is at the front and cannot be the one
  // dropped. blocks_ and recent_ hold the same block numbers throughout.
  Touch(block);
  while (recent_.size() > kCachedBlocks) {
    blocks_.erase(recent_.back());
    recent_.pop_back();
  }
  // Block 2 covers rows 400 to 599; with 450 rows in all, last becomes 449. If the block lies
  // wholly past the end, last is below first and nothing is announced.
  const int first = block * kBlockRows;
  const int last = std::min(rowCount() - 1, first + kBlockRows - 1);
  if (last >= first) emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
}

void JournalModel::Touch(int block) const {
  auto it = std::find(recent_.begin(), recent_.end(), block);
  // Already in front, nothing to move. The second test tells that apart from an empty list, where
  // begin and end are equal.
  if (it == recent_.begin() && it != recent_.end()) return;
  if (it != recent_.end()) recent_.erase(it);
  recent_.push_front(block);
}

}  // namespace orvanta::ui

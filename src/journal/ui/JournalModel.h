// The publish journal as a table for a QTableView: a window over JournalStore that never holds
// the whole journal. The row count and blocks of kBlockRows rows (by position, JournalStore::
// RowsAt) are read on worker threads; a row whose block has not arrived shows a placeholder and
// asks for its block, and at most kCachedBlocks blocks stay cached (the least recently shown go
// first), so a million entries cost a few hundred rows of memory.
//
// A new filter or Reload starts a new generation: answers of an older one are dropped, so a
// slow read can never put rows of another filter on screen.
//
// GUI thread only; the workers read only the store (which serialises itself) and values they
// were given.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "journal/JournalStore.h"
#include "shell/WorkerThreads.h"

namespace orvanta::ui {

class JournalModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kBlockRows = 200;
  static constexpr size_t kCachedBlocks = 8;
  static constexpr int kColumnCount = 12;
  // Shown in the first column of a row whose block is still being read.
  static constexpr char kPlaceholder[] = "读取中…";

  explicit JournalModel(JournalStore& store, QObject* parent = nullptr);
  ~JournalModel() override;

  // Counts the rows of `filter` anew and drops every cached block.
  void SetFilter(JournalFilter filter);
  [[nodiscard]] const JournalFilter& Filter() const { return filter_; }
  // The same filter read again (after a clear, new entries, the live check's marks).
  void Reload();

  // The row at `row` when its block is cached.
  [[nodiscard]] std::optional<JournalRow> RowAt(int row) const;
  // The count the view shows; -1 until the first count has arrived.
  [[nodiscard]] std::int64_t Count() const { return count_; }
  // A count asked for has not arrived yet (the rows shown are of an earlier filter).
  [[nodiscard]] bool Counting() const { return counting_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 signals:
  // The count of the current filter has arrived (the rows were reset).
  void countChanged(qint64 count);
  // A read failed; `text` is the seller's explanation.
  void readFailed(const QString& text);

 private:
  struct Block {
    std::vector<JournalRow> rows;
  };

  void RequestBlock(int block) const;
  void StoreBlock(std::uint64_t generation, int block, std::vector<JournalRow> rows);
  void Touch(int block) const;

  JournalStore& store_;
  JournalFilter filter_;
  std::uint64_t generation_ = 0;
  std::int64_t count_ = -1;
  bool counting_ = false;
  // Lazily filled from data(), which is const for the view.
  mutable std::map<int, Block> blocks_;
  mutable std::list<int> recent_;  // most recently shown first
  mutable std::set<int> requested_;
  mutable WorkerThreads workers_;  // last: joined before the members above go away
};

// One field of a row as the table shows it (column order as the header).
[[nodiscard]] QString JournalCellText(const JournalRow& row, int column);
// The header texts: 时间, 配置, 账号, 序号, 标题, 发布类型, 结果, 原因, HTTP状态, 用时(毫秒),
// 信息编号, 上线核对.
[[nodiscard]] QStringList JournalColumnTitles();
// A title's last entry as the title list's tooltip tells it: time, outcome, reason, HTTP status,
// one per line.
[[nodiscard]] QString JournalLastPublicationText(const JournalRow& row);
// "yyyy-MM-dd HH:mm:ss" in the machine's local time.
[[nodiscard]] QString JournalLocalTime(std::int64_t timeUtc);

}  // namespace orvanta::ui

// The bar chart of the journal window: successes (成功 and 核对后成功) and failures (失败) per
// local day over the last kDays days, from JournalStore::DailyCounts read on a worker thread.
// 不确定 entries are in neither bar: a later entry of the same row settles them.
//
// GUI thread only; the worker reads only the store.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "journal/JournalStore.h"
#include "shell/WorkerThreads.h"

class QBarSet;
class QBarCategoryAxis;
class QChart;
class QValueAxis;

namespace orvanta::ui {

class JournalChart final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDays = 30;

  JournalChart(JournalStore& store, QWidget* parent = nullptr);
  ~JournalChart() override;

  // Reads the counts anew; `refreshed` follows once the bars show them.
  void Refresh();

  // The counts the bars show, oldest day first (empty before the first answer).
  [[nodiscard]] const std::vector<JournalDayCount>& Counts() const { return counts_; }

 signals:
  void refreshed();
  void readFailed(const QString& text);

 private:
  void Show(std::vector<JournalDayCount> counts);

  JournalStore& store_;
  std::vector<JournalDayCount> counts_;
  QChart* chart_ = nullptr;
  QBarSet* successes_ = nullptr;
  QBarSet* failures_ = nullptr;
  QBarCategoryAxis* days_ = nullptr;
  QValueAxis* values_ = nullptr;
  std::uint64_t generation_ = 0;
  WorkerThreads workers_;  // last
};

}  // namespace orvanta::ui

/*
 * Builds a bar chart once in the constructor and afterwards only swaps the numbers in it. A
 * refresh works out the local day range, has a worker read the per-day counts, and the completion
 * step hands them to the method that fills bars and axes. A generation number ties each answer to
 * the refresh that asked for it, so overlapping refreshes cannot overwrite newer bars with older
 * ones.
 */
#include "journal/ui/JournalChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/Database.h"

namespace orvanta::ui {

JournalChart::JournalChart(JournalStore& store, QWidget* parent) : QWidget(parent), store_(store) {
  setObjectName(QStringLiteral("发布记录_图表区"));
  chart_ = new QChart;
  chart_->setTitle(QStringLiteral("近 %1 天发布结果").arg(kDays));
  chart_->legend()->setAlignment(Qt::AlignRight);
  successes_ = new QBarSet(QStringLiteral("成功"));
  successes_->setColor(QColor(0x3c, 0x9a, 0x5f));
  failures_ = new QBarSet(QStringLiteral("失败"));
  failures_->setColor(QColor(0xd0, 0x4a, 0x3c));
  auto* series = new QBarSeries;
  series->setObjectName(QStringLiteral("发布记录_柱状图"));
  series->append(successes_);
  series->append(failures_);
  chart_->addSeries(series);
  days_ = new QBarCategoryAxis;
  // Thirty dates side by side only fit upright.
  days_->setLabelsAngle(-90);
  QFont small = days_->labelsFont();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  days_->setLabelsFont(small);
  values_ = new QValueAxis;
  values_->setLabelFormat(QStringLiteral("%d"));
  values_->setMin(0);
  chart_->addAxis(days_, Qt::AlignBottom);
  chart_->addAxis(values_, Qt::AlignLeft);
  // The series and both axes must already belong to the chart here: attachAxis refuses an axis or
  // series the chart does not know.
  series->attachAxis(days_);
  series->attachAxis(values_);

  auto* view = new QChartView(chart_, this);  // takes the chart
  view->setObjectName(QStringLiteral("发布记录_图表"));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(260);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
}

JournalChart::~JournalChart() {
  workers_.StopAll();
}

void JournalChart::Refresh() {
  const std::uint64_t generation = ++generation_;
  const int offset = QDateTime::currentDateTime().offsetFromUtc();
  // Adding the offset before dividing makes the day turn at local midnight. At 1700000000 s and
  // UTC+8 (28800 s) this gives day 19676, where plain UTC would give 19675; fromDay is then 19647,
  // 30 days counting today.
  const std::int64_t today =
      (QDateTime::currentSecsSinceEpoch() + offset) / 86400;  // local day number
  const std::int64_t fromDay = today - (kDays - 1);
  auto result = std::make_shared<std::optional<DbResult<std::vector<JournalDayCount>>>>();
  JournalStore* store = &store_;
  try {
    workers_.Start(
        [store, fromDay, offset, result](std::stop_token) {
          *result = store->DailyCounts(fromDay, kDays, offset);
        },
        this,
        [this, generation, result] {
          // The optional is still empty if the worker never stored an answer.
          if (generation != generation_ || !*result) return;
          if (!(*result)->HasValue()) {
            emit readFailed(QStringLiteral("读取发布统计失败：") +
                            QString::fromStdString(DescribeForSeller((*result)->Error())));
            // The previous counts and bars stay as they were.
            return;
          }
          Show(std::move((*result)->Value()));
        });
  } catch (const std::system_error&) {
    emit readFailed(QStringLiteral("读取发布统计失败：无法启动读取线程"));
  }
}

void JournalChart::Show(std::vector<JournalDayCount> counts) {
  counts_ = std::move(counts);
  QStringList categories;
  QList<qreal> ok, failed;
  int highest = 0;
  for (const JournalDayCount& day : counts_) {
    // The day number is already local, so it is formatted as UTC; a local conversion would add the
    // offset a second time.
    categories << QDateTime::fromSecsSinceEpoch(day.day * 86400, Qt::UTC)
                      .toString(QStringLiteral("MM-dd"));
    ok << day.successes;
    failed << day.failures;
    highest = std::max({highest, day.successes, day.failures});
  }
  // Bars match dates by position, so the categories and both sets are replaced together, in the
  // same order.
  days_->clear();
  days_->append(categories);
  successes_->remove(0, successes_->count());
  failures_->remove(0, failures_->count());
  successes_->append(ok);
  failures_->append(failed);
  // Whole numbers on the axis: a day of 3 entries should not read 0.5, 1.0, 1.5.
  const int top = std::max(4, highest + (4 - highest % 4) % 4);
  // Five ticks make four steps, so a top divisible by 4 keeps each label whole: a highest of 9
  // gives 12 and labels 0, 3, 6, 9, 12. With no entries the top is 4.
  values_->setRange(0, top);
  values_->setTickCount(5);
  emit refreshed();
}

}  // namespace orvanta::ui

#include "publish/ui/PublishPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <functional>

#include "publish/PublishTypes.h"
#include "shell/Dialogs.h"
#include "shell/NamedWidgets.h"
#include "shell/PostToUi.h"
#include "shell/Shell.h"
#include "platform/Encoding.h"
#include "platform/ObserverList.h"
#include "platform/TextUtil.h"

namespace orvanta::ui {
namespace {

// Hours up to 21 come from the loop, the later ones by hand because half hours start at 22:30.
// Hours are not padded, so the first entry is "1:00", and Settings passes this text on as it
// stands.
QStringList ShutDownTimes() {
  QStringList items;
  for (int h = 1; h <= 21; ++h) items << QStringLiteral("%1:00").arg(h);
  items << QStringLiteral("22:00") << QStringLiteral("22:30") << QStringLiteral("23:00")
        << QStringLiteral("23:30") << QStringLiteral("0:00");
  return items;
}

// The focus filter, the typing check and Settings all read a box through this, so they agree on
// its value.
int BoxValue(const QLineEdit* edit) {
  return ToIntOrZero(edit->text().toStdString());
}

// Raises an interval box to its least value when it loses the focus below it, and shows the
// note that says so; the next edit of a box starts without the note.
class RaiseOnFocusOut final : public QObject {
 public:
  RaiseOnFocusOut(QLineEdit* edit, int least, QLabel* note)
      : QObject(edit), edit_(edit), least_(least), note_(note) {
    edit->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) note_->hide();
    if (e->type() == QEvent::FocusOut && BoxValue(edit_) < least_) {
      edit_->setText(QString::number(least_));
      note_->show();
    }
    return false;
  }

 private:
  QLineEdit* edit_;
  int least_;
  QLabel* note_;
};

// The radio buttons follow the publish types (a configuration load replaces them wholesale).
class TypeButtons final : public QObject {
 public:
  TypeButtons(PublishTypeList& types, std::function<void(int)> chosen, QWidget* parent,
              QHBoxLayout* row)
      : QObject(parent), types_(types), group_(new QButtonGroup(this)) {
    for (int i = 1; i <= 4; ++i) {
      auto* b = new QRadioButton(QStringLiteral("-"), parent);
      b->setObjectName(QStringLiteral("fabuleixing%1").arg(i));
      b->setProperty("tag", QString::number(i));
      group_->addButton(b, i);
      row->addWidget(b);
      connect(b, &QAbstractButton::clicked, this, [chosen, i] { chosen(i); });
    }
    observer_ = types_.AddObserver([this] { PostToUi(this, [this] { Refresh(); }); });
    Refresh();
  }
  ~TypeButtons() override { observer_.Reset(); }

  void Refresh() {
    const auto types = types_.Snapshot();
    const int current = types_.Current();
    group_->setExclusive(false);
    for (int i = 1; i <= 4; ++i) {
      QAbstractButton* b = group_->button(i);
      const bool has = i <= static_cast<int>(types.size());
      const PublishType* t = has ? &types[static_cast<size_t>(i) - 1] : nullptr;
      b->setText(t ? QString::fromStdString(t->发布类型标题) : QStringLiteral("-"));
      b->setEnabled(t && t->是否禁用 != "true");
      b->setChecked(i == current);
    }
    group_->setExclusive(true);
  }

 private:
  PublishTypeList& types_;
  QButtonGroup* group_;
  ObserverHandle observer_;
};

}  // namespace

PublishPanel::PublishPanel(Shell& shell, PublishTypeList& types, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(BuildControlGroup(shell, types));
  column->addWidget(BuildAuxiliaryGroup());
}

QGroupBox* PublishPanel::BuildControlGroup(Shell& shell, PublishTypeList& publishTypes) {
  auto* group = controlGroup_ = Named<QGroupBox>("发布控制_分组框", "发布控制：", this);
  auto* column = new QVBoxLayout(group);

  auto* interval = new QHBoxLayout;
  interval->addWidget(Named<QLabel>("发送间隔_标签", "发送间隔(秒)：", group));
  auto* from = from_ = Named<QLineEdit>("发布间隔起始_编辑框", "8", group);
  auto* to = to_ = Named<QLineEdit>("发布间隔结束_编辑框", "20", group);
  for (QLineEdit* e : {from, to}) e->setFixedWidth(48);
  interval->addWidget(from);
  interval->addWidget(Named<QLabel>("标签3", "-", group));
  interval->addWidget(to);
  // A box raised to its least value must not change without a word.
  auto* note = Named<QLabel>("发布间隔提示_标签", "发布间隔至少 20–30 秒，已自动调整", group);
  note->hide();
  interval->addWidget(note);
  interval->addStretch(1);
  column->addLayout(interval);
  new RaiseOnFocusOut(from, kLeastIntervalFromSeconds, note);
  new RaiseOnFocusOut(to, kLeastIntervalToSeconds, note);
  QObject::connect(to, &QLineEdit::textChanged, to, [to, note](const QString& text) {
    if (GbkLength(text.toStdString()) >= 2 && BoxValue(to) < kLeastIntervalToSeconds) {
      to->setText(QString::number(kLeastIntervalToSeconds));
      note->show();
    }
  });

  auto* types = new QHBoxLayout;
  types->addWidget(Named<QLabel>("标签34", "发布类型：", group));
  new TypeButtons(
      publishTypes, [this](int i) { emit typeChosen(i); }, group, types);
  types->addStretch(1);
  column->addLayout(types);

  auto* retry = new QHBoxLayout;
  retry->addWidget(Named<QLabel>("标签32", "某个标题发布失败重发次数：", group));
  auto* retries = retries_ = Named<QComboBox>("单个标题失败重发次数_组合框", group);
  retries->addItem(QStringLiteral("不重发"), 0);
  retries->addItem(QStringLiteral("重发1次"), 1);
  retries->addItem(QStringLiteral("重发2次"), 2);
  retry->addWidget(retries);
  retry->addStretch(1);
  column->addLayout(retry);

  auto* loop = loop_ =
      Named<QCheckBox>("列表失败循环_选择框", " 标题列表所有发布失败的循环重新发布", group);
  QObject::connect(loop, &QCheckBox::toggled, this, [&shell](bool on) {
    if (!on) return;
    ShowMessage(&shell.Frame(), QStringLiteral("操作提示："),
                QStringLiteral("\"标题列表所有发布失败的循环重新发布\"意思是：\r\n\r\n"
                               "左侧\"标题列表\"发布到结束时，自动检测发布失败的信息，逐个进行尝试"
                               "重发1次"));
  });
  column->addWidget(loop);

  auto* buttons = new QHBoxLayout;
  auto* start = start_ = Named<QPushButton>("发布信息_按钮", "开始发布", group);
  auto* stop = stop_ = Named<QPushButton>("停止发布信息_按钮", "停止发布", group);
  auto* refresh = Named<QPushButton>("刷新网页_按钮", "刷新网页", group);
  stop->setEnabled(false);
  connect(start, &QPushButton::clicked, this, &PublishPanel::startClicked);
  connect(stop, &QPushButton::clicked, this, &PublishPanel::stopClicked);
  connect(refresh, &QPushButton::clicked, this, &PublishPanel::refreshClicked);
  for (QPushButton* b : {start, stop, refresh}) buttons->addWidget(b);
  column->addLayout(buttons);
  // Beside the run buttons but not locked with them: a preview changes nothing, so it may be
  // looked at while a run goes on; the journal likewise only reads.
  auto* preview = Named<QPushButton>("预览下一条_按钮", "预览下一条", group);
  preview->setToolTip(QStringLiteral("按发布时的方式生成下一条信息并显示，不会发布"));
  connect(preview, &QPushButton::clicked, this, &PublishPanel::previewClicked);
  auto* journal = Named<QPushButton>("发布记录_按钮", "发布记录", group);
  journal->setToolTip(QStringLiteral("查看每一条发布过的信息及其结果"));
  connect(journal, &QPushButton::clicked, this, &PublishPanel::journalClicked);
  auto* lookRow = new QHBoxLayout;
  lookRow->addWidget(preview);
  lookRow->addWidget(journal);
  lookRow->addStretch(1);
  column->addLayout(lookRow);
  return group;
}

QGroupBox* PublishPanel::BuildAuxiliaryGroup() {
  auto* group = Named<QGroupBox>("辅助功能_分组框", "辅助功能", this);
  auto* column = new QVBoxLayout(group);
  auto* count = new QHBoxLayout;
  countOn_ = Named<QCheckBox>("发布数量_选择框", " 发布数量：", group);
  count->addWidget(countOn_);
  count_ = Named<QLineEdit>("发布数量_编辑框", "8", group);
  count_->setFixedWidth(48);
  count->addWidget(count_);
  auto* dailyCapSlot = new QHBoxLayout;
  count->addLayout(dailyCapSlot);
  count->addStretch(1);
  column->addLayout(count);
  shutDownWhenDone_ = Named<QCheckBox>("发布完成后关机_选择框", " 发布完成后关机", group);
  // Both act at the run's end; one row keeps the page's height.
  auto* runEnd = new QHBoxLayout;
  runEnd->addWidget(shutDownWhenDone_);
  autoLiveCheck_ =
      Named<QCheckBox>("发布结束后自动核对上线_选择框", " 发布结束后自动核对上线", group);
  autoLiveCheck_->setToolTip(
      QStringLiteral("发布结束且有成功时，自动在商品列表中核对本次发布的信息是否已上线"));
  runEnd->addWidget(autoLiveCheck_);
  runEnd->addStretch(1);
  column->addLayout(runEnd);
  auto* timed = new QHBoxLayout;
  timedShutDown_ = Named<QCheckBox>("定时关机_选择框", " 定时关机：", group);
  timed->addWidget(timedShutDown_);
  auto* time = time_ = Named<QComboBox>("时间_组合框", group);
  time->addItems(ShutDownTimes());
  time->setCurrentText(QStringLiteral("23:00"));
  timed->addWidget(time);
  auto* timedStartSlot = new QHBoxLayout;
  timed->addLayout(timedStartSlot);
  timed->addStretch(1);
  column->addLayout(timed);

  // Off by default: a seller who never set hours expects the run to go on around the clock.
  auto* hours = new QHBoxLayout;
  hoursOn_ = Named<QCheckBox>("发布时段_选择框", " 只在此时段发布：", group);
  hours->addWidget(hoursOn_);
  hoursFrom_ = Named<QTimeEdit>("发布时段起始_时间框", group);
  hoursTo_ = Named<QTimeEdit>("发布时段结束_时间框", group);
  hoursFrom_->setTime(QTime(8, 0));
  hoursTo_->setTime(QTime(22, 0));
  hours->addWidget(hoursFrom_);
  hours->addWidget(Named<QLabel>("发布时段_标签", "-", group));
  hours->addWidget(hoursTo_);
  for (QTimeEdit* edit : {hoursFrom_, hoursTo_}) {
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setWrapping(true);
  }
  hours->addStretch(1);
  column->addLayout(hours);

  // "跳过近 N 天已发布的标题", the N in the box between the words; on by default: a seller who
  // imports a list twice must not find every offer twice on the marketplace.
  auto* recent = new QHBoxLayout;
  recentSkipOn_ = Named<QCheckBox>("跳过已发布标题_选择框", " 跳过近", group);
  recentSkipOn_->setChecked(true);
  recentSkipDays_ = Named<QSpinBox>("跳过已发布天数_数字框", group);
  recentSkipDays_->setRange(1, kMostRecentDays);
  recentSkipDays_->setValue(kDefaultRecentDays);
  // A box like 发布数量's beside it, which only ever holds a whole number of days.
  recentSkipDays_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  recentSkipDays_->setFixedWidth(48);
  const QString recentTip = QStringLiteral(
      "发布前查询发布记录：本账号在这些天内已成功发布过同一标题（忽略首尾空格）时跳过此行。"
      "要再次发布，请取消勾选或在发布记录中清空。");
  for (QWidget* w : {static_cast<QWidget*>(recentSkipOn_), static_cast<QWidget*>(recentSkipDays_)})
    w->setToolTip(recentTip);
  recent->addWidget(recentSkipOn_);
  recent->addWidget(recentSkipDays_);
  recent->addWidget(Named<QLabel>("跳过已发布标题_标签", "天已发布的标题", group));
  recent->addStretch(1);
  column->addLayout(recent);
  BuildDailyPlan(*group, *dailyCapSlot, *timedStartSlot);
  return group;
}

int PublishPanel::RecentSkipDays() const {
  return recentSkipOn_->isChecked() ? recentSkipDays_->value() : 0;
}

// 每日上限 and 定时开始: off by default, like the hours; beside 发布数量 and 定时关机, the
// settings they are read with, so the page grows no taller.
void PublishPanel::BuildDailyPlan(QGroupBox& group, QHBoxLayout& capRow, QHBoxLayout& startRow) {
  dailyCapOn_ = Named<QCheckBox>("每日上限_选择框", " 每日上限：", &group);
  dailyCapOn_->setToolTip(
      QStringLiteral("本账号每天（按本机日期）最多发布成功的条数，达到后等到明天再继续"));
  capRow.addSpacing(12);
  capRow.addWidget(dailyCapOn_);
  dailyCap_ = Named<QLineEdit>("每日上限_编辑框", "50", &group);
  dailyCap_->setFixedWidth(48);
  capRow.addWidget(dailyCap_);
  capRow.addWidget(Named<QLabel>("每日上限_标签", "条", &group));
  timedStartOn_ = Named<QCheckBox>("定时开始_选择框", " 定时开始：", &group);
  timedStartOn_->setToolTip(QStringLiteral("程序开着并已登录时，每天到这个时间自动开始发布"));
  startRow.addSpacing(12);
  startRow.addWidget(timedStartOn_);
  timedStart_ = Named<QTimeEdit>("定时开始_时间框", &group);
  timedStart_->setDisplayFormat(QStringLiteral("HH:mm"));
  timedStart_->setWrapping(true);
  timedStart_->setTime(QTime(9, 0));
  startRow.addWidget(timedStart_);
}

RunSettings PublishPanel::Settings() const {
  RunSettings s;
  s.intervalFrom = BoxValue(from_);
  s.intervalTo = BoxValue(to_);
  s.retriesPerTitle = retries_->currentData().toInt();
  s.failureLoop = loop_->isChecked();
  s.countLimitOn = countOn_->isChecked();
  s.countLimit = BoxValue(count_);
  s.shutDownWhenDone = shutDownWhenDone_->isChecked();
  s.timedShutDownOn = timedShutDown_->isChecked();
  s.shutDownTime = time_->currentText().toStdString();
  s.hoursOn = hoursOn_->isChecked();
  s.hoursFrom = hoursFrom_->time().toString(QStringLiteral("HH:mm")).toStdString();
  s.hoursTo = hoursTo_->time().toString(QStringLiteral("HH:mm")).toStdString();
  s.dailyCapOn = dailyCapOn_->isChecked();
  s.dailyCap = BoxValue(dailyCap_);
  s.timedStartOn = timedStartOn_->isChecked();
  s.timedStart = timedStart_->time().toString(QStringLiteral("HH:mm")).toStdString();
  return s;
}

void PublishPanel::ShowRunning(bool running) {
  if (!running) start_->setText(QStringLiteral("开始发布"));
  start_->setEnabled(!running);
  stop_->setEnabled(running);
}

void PublishPanel::ShowPaused(bool paused) {
  start_->setText(paused ? QStringLiteral("继续发布") : QStringLiteral("开始发布"));
  start_->setEnabled(paused);
}

// Stop goes off in both directions, so unlocking gives the idle state with only start enabled. If
// a run is on, ShowRunning(true) must follow for stop to work again.
void PublishPanel::ShowLocked(bool locked) {
  start_->setEnabled(!locked);
  stop_->setEnabled(false);
}

// Counts a freshly built list, so it follows any change to the entries: 21 from the loop and 5 by
// hand give 26.
int ShutDownTimeCount() {
  return static_cast<int>(ShutDownTimes().size());
}

}  // namespace orvanta::ui

// The publishing controls of page 0 "发布信息": `发布控制_分组框` ("发布控制：" with the interval
// boxes, the publish-type radio buttons `fabuleixing1`..4 after `标签34`, the retry choice, the
// failure loop and the three run buttons) and `辅助功能_分组框` (count limit, shut-down when done,
// timed shut-down, publish hours, skipping titles published lately, daily cap, timed start).
// The panel is the run's view of the page: it reads the settings for the run and switches the
// run buttons, and reports presses through its signals, which the page wiring connects to the
// window's PublishRun. GUI thread only.
#pragma once

#include <QWidget>

#include "publish/ui/PublishRun.h"

class QComboBox;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QHBoxLayout;

namespace orvanta {
class PublishTypeList;
}

namespace orvanta::ui {

class Shell;

class PublishPanel final : public QWidget, public RunControls {
  Q_OBJECT
 public:
  // The radio buttons `fabuleixing1`..4 follow `types` (which must outlive the panel).
  PublishPanel(Shell& shell, PublishTypeList& types, QWidget* parent = nullptr);

  // RunControls
  [[nodiscard]] RunSettings Settings() const override;
  void ShowRunning(bool running) override;
  void ShowPaused(bool paused) override;
  [[nodiscard]] int RecentSkipDays() const override;

  // The main window's lock: both run buttons are off while it holds, and "开始发布" comes back
  // with the unlock.
  void ShowLocked(bool locked);

  // `发布控制_分组框`: the content page puts its choice box there.
  [[nodiscard]] QGroupBox& ControlGroup() const { return *controlGroup_; }
  // `发布间隔起始_编辑框` and `发布间隔结束_编辑框`, which the configuration stores.
  [[nodiscard]] QLineEdit& IntervalFrom() const { return *from_; }
  [[nodiscard]] QLineEdit& IntervalTo() const { return *to_; }
  // The run options the configuration keeps as extras.
  [[nodiscard]] QCheckBox& CountLimitOn() const { return *countOn_; }
  [[nodiscard]] QLineEdit& CountLimit() const { return *count_; }
  [[nodiscard]] QCheckBox& ShutDownWhenDone() const { return *shutDownWhenDone_; }
  [[nodiscard]] QCheckBox& TimedShutDownOn() const { return *timedShutDown_; }
  [[nodiscard]] QComboBox& ShutDownTime() const { return *time_; }
  [[nodiscard]] QComboBox& Retries() const { return *retries_; }
  [[nodiscard]] QCheckBox& FailureLoop() const { return *loop_; }
  [[nodiscard]] QCheckBox& HoursOn() const { return *hoursOn_; }
  [[nodiscard]] QTimeEdit& HoursFrom() const { return *hoursFrom_; }
  [[nodiscard]] QTimeEdit& HoursTo() const { return *hoursTo_; }
  // The daily plan.
  [[nodiscard]] QCheckBox& DailyCapOn() const { return *dailyCapOn_; }
  [[nodiscard]] QLineEdit& DailyCap() const { return *dailyCap_; }
  [[nodiscard]] QCheckBox& TimedStartOn() const { return *timedStartOn_; }
  [[nodiscard]] QTimeEdit& TimedStart() const { return *timedStart_; }
  [[nodiscard]] QCheckBox& RecentSkipOn() const { return *recentSkipOn_; }
  [[nodiscard]] QSpinBox& RecentSkipDaysBox() const { return *recentSkipDays_; }
  [[nodiscard]] QCheckBox& AutoLiveCheck() const { return *autoLiveCheck_; }

 signals:
  void startClicked();
  void stopClicked();
  void refreshClicked();
  // "预览下一条": the offer the run would send next.
  void previewClicked();
  // "发布记录" was pressed: the window of the publish journal is wanted.
  void journalClicked();
  // A press on the radio button `fabuleixing`index.
  void typeChosen(int index);

 private:
  QGroupBox* BuildControlGroup(Shell& shell, PublishTypeList& types);
  QGroupBox* BuildAuxiliaryGroup();
  void BuildDailyPlan(QGroupBox& group, QHBoxLayout& capRow, QHBoxLayout& startRow);

  QGroupBox* controlGroup_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QComboBox* retries_ = nullptr;
  QCheckBox* loop_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QCheckBox* countOn_ = nullptr;
  QLineEdit* count_ = nullptr;
  QCheckBox* shutDownWhenDone_ = nullptr;
  QCheckBox* timedShutDown_ = nullptr;
  QComboBox* time_ = nullptr;
  QCheckBox* hoursOn_ = nullptr;
  QTimeEdit* hoursFrom_ = nullptr;
  QTimeEdit* hoursTo_ = nullptr;
  QCheckBox* dailyCapOn_ = nullptr;
  QLineEdit* dailyCap_ = nullptr;
  QCheckBox* timedStartOn_ = nullptr;
  QTimeEdit* timedStart_ = nullptr;
  QCheckBox* recentSkipOn_ = nullptr;
  QSpinBox* recentSkipDays_ = nullptr;
  QCheckBox* autoLiveCheck_ = nullptr;
};

// The 26 items of `时间_组合框`: "1:00".."21:00", "22:00", "22:30", "23:00", "23:30", "0:00".
[[nodiscard]] int ShutDownTimeCount();

}  // namespace orvanta::ui

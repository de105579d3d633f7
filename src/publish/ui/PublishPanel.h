// The publishing controls of page 0 "发布信息": `发布控制_分组框` ("发布控制：" with the interval
// boxes, the publish-type radio buttons `fabuleixing1`..4 after `标签34`, the retry choice, the
// failure loop and the three run buttons) and `辅助功能_分组框` (count limit, shut-down when done,
// timed shut-down), wired to the window's PublishRun. GUI thread only.
#pragma once

class QWidget;

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class MainWindow;

// Builds both groups in one unplaced widget (parent `parent`) and the window's PublishRun.
[[nodiscard]] QWidget* BuildPublishControls(MainWindow& window, AppState& state, QWidget* parent);

// The 26 items of `时间_组合框`: "1:00".."21:00", "22:00", "22:30", "23:00", "23:30", "0:00".
[[nodiscard]] int ShutDownTimeCount();

}  // namespace orvanta::ui

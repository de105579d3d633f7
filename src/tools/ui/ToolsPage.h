// Page 6 "排名优化" of the main window: the tab control `选择夹2` with the pages "信息管理"
// (OfferManagePanel) and "收录查询" (InclusionPanel). GUI thread only.
#pragma once

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class MainWindow;

void BuildToolsPage(MainWindow& window, AppState& state);

}  // namespace orvanta::ui

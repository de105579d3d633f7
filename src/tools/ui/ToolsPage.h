// Page 6 "排名优化" of the main window: the tab control `选择夹2` with the pages "信息管理"
// (OfferManagePanel) and "收录查询" (InclusionPanel). GUI thread only.
#pragma once

class QWidget;

namespace orvanta {
class MarketSession;
}

namespace orvanta::ui {

class MarketUi;
class Shell;

class InclusionPanel;
class OfferManagePanel;

struct ToolsPanels {
  OfferManagePanel* manage = nullptr;
  InclusionPanel* inclusion = nullptr;
};

// Builds the page into `page`; `market` gives the offer tools the embedded browser and login.
ToolsPanels BuildToolsPage(Shell& shell, MarketSession& session, MarketUi& market, QWidget& page);

}  // namespace orvanta::ui

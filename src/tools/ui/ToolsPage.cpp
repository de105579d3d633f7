/*
 * Builds the tab control with its two panels inside a given page widget and hands the panels back
 * to the caller.
 */
#include "tools/ui/ToolsPage.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/NamedWidgets.h"
#include "tools/ui/InclusionPanel.h"
#include "tools/ui/OfferManagePanel.h"

namespace orvanta::ui {

ToolsPanels BuildToolsPage(Shell& shell, MarketSession& session, MarketUi& market, QWidget& page) {
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* tabs = Named<QTabWidget>("选择夹2", &page);
  auto* manage = new OfferManagePanel(shell, session, market, tabs);
  manage->setObjectName(QStringLiteral("信息管理_面板"));
  tabs->addTab(manage, QStringLiteral("信息管理"));
  auto* inclusion = new InclusionPanel(shell, session, tabs);
  inclusion->setObjectName(QStringLiteral("收录查询_面板"));
  tabs->addTab(inclusion, QStringLiteral("收录查询"));
  layout->addWidget(tabs);
  // Qt's parent chain owns both panels, so these pointers are valid only as long as `page` and its
  // children exist.
  return {manage, inclusion};
}

}  // namespace orvanta::ui

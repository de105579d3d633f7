#include "market/ui/ToolsBrowserWindow.h"

#include <QLabel>
#include <QVBoxLayout>

#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"

namespace orvanta::ui {

ToolsBrowserWindow::ToolsBrowserWindow(BrowserProfile& profile, QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window) {
  setObjectName(QStringLiteral("ToolsBrowserWindow"));
  setWindowTitle(QStringLiteral("门户网站"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  auto* hint = new QLabel(
      QStringLiteral("登录门户网站后，请回到“信息管理”再点一次按钮。"), this);
  hint->setObjectName(QStringLiteral("门户网站_提示"));
  column->addWidget(hint);
  browser_ = new Browser(profile, QStringLiteral("互联网浏览器3"), this);
  column->addWidget(browser_, 1);
  resize(1000, 700);
}

ToolsBrowserWindow::~ToolsBrowserWindow() {
  // The page must go before the window's other children.
  delete browser_;
}

void ToolsBrowserWindow::Open(const QString& address) {
  NavigateBrowser(*browser_, address);
  show();
  raise();
  activateWindow();
}

}  // namespace orvanta::ui

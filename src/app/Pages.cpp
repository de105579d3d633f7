#include "app/Pages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/NamedWidgets.h"
#include "shell/AppState.h"
#include "shell/MainWindow.h"
#include "captcha/ui/CaptchaPanel.h"
#include "config/ui/ConfigUi.h"
#include "titles/ui/TitleGeneratorPanel.h"
#include "titles/ui/TitleListPanel.h"
#include "content/ui/ContentPanel.h"
#include "content/ui/SourcesPanel.h"
#include "images/ui/ImagePage.h"
#include "market/ui/MarketUi.h"
#include "publish/ui/PublishPanel.h"
#include "tools/ui/ToolsPage.h"

namespace orvanta::ui {
namespace {

// Page 0 "发布信息": the title list on the left; publishing control, configuration buttons and the
// captcha area on the right.
void BuildPublishPage(MainWindow& window, AppState& state) {
  QWidget* page = window.Page(0);
  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(6, 6, 6, 6);

  // Left: the title list panel goes here.
  auto* titleArea = new QVBoxLayout;
  titleArea->setObjectName(QStringLiteral("titleArea"));
  titleArea->addWidget(new TitleListPanel(window, state, page));
  row->addLayout(titleArea, 1);

  auto* side = new QVBoxLayout;
  row->addLayout(side);

  side->addWidget(BuildPublishControls(window, state, page));

  side->addWidget(BuildConfigButtons(window, state, page));
  side->addWidget(BuildCaptchaPanel(page));
  side->addStretch(1);
}

// Page 1 "标题设置": the title generator.
void BuildTitleSettingsPage(MainWindow& window, AppState& state) {
  QWidget* page = window.Page(1);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(new TitleGeneratorPanel(window, state, page));
}

}  // namespace

void PopulatePages(MainWindow& window, AppState& state) {
  BuildPublishPage(window, state);
  BuildTitleSettingsPage(window, state);
  BuildContentPage(window, state);
  BuildSourcesPage(window, state);
  BuildImagePage(window, state);
  BuildParameterPage(window, state);
  BuildToolsPage(window, state);
  if (MarketUi* market = MarketUi::Of(window)) {
    QObject::connect(ConfigUi::Install(window, state), &ConfigUi::savedAs, market,
                     &MarketUi::CarryRememberedPassword);
  }
}

}  // namespace orvanta::ui

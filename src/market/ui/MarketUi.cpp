#include "market/ui/MarketUi.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/NamedWidgets.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "app/DemoMode.h"
#include "market/ui/BrowserProfile.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/PasswordVault.h"
#include "config/ComponentValues.h"
#include "config/ConfigStore.h"

namespace orvanta::ui {
namespace {

void AddRow(QVBoxLayout* column, const char* caption, QWidget* control) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QString::fromUtf8(caption));
  label->setFixedWidth(64);
  row->addWidget(label);
  row->addWidget(control, 1);
  column->addLayout(row);
}

// The product-form controls of the canvas (no behaviour of their own; their states travel
// through the configuration), in the design's order.
QWidget* BuildProductControls(QWidget* canvas) {
  auto* panel = new QWidget(canvas);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);

  auto* g6 = Named<QGroupBox>("分组框6", panel);
  auto* l6 = new QVBoxLayout(g6);
  AddRow(l6, "新闻标签", Named<QComboBox>("新闻标签_组合框1", g6));
  AddRow(l6, "添加人", Named<QLineEdit>("添加人_编辑框1", g6));
  AddRow(l6, "新闻来源", Named<QLineEdit>("新闻来源_编辑框1", g6));
  AddRow(l6, "新闻频道", Named<QComboBox>("新闻频道_组合框1", g6));
  AddRow(l6, "新闻类型", Named<QComboBox>("新闻类型_组合框1", g6));
  column->addWidget(g6);

  auto* g8 = Named<QGroupBox>("分组框8", panel);
  auto* l8 = new QVBoxLayout(g8);
  auto* lists = new QHBoxLayout;
  for (const char* name : {"列表框1", "列表框2", "列表框3", "列表框4"}) {
    auto* list = Named<QListWidget>(name, g8);
    list->setMaximumHeight(70);
    lists->addWidget(list);
  }
  l8->addLayout(lists);
  AddRow(l8, "说明", Named<QLineEdit>("编辑框2", g8));
  column->addWidget(g8);

  auto* table = Named<QTableWidget>("高级表格1", panel);
  table->setMaximumHeight(90);
  column->addWidget(table);

  auto* g4 = Named<QGroupBox>("分组框4", panel);
  auto* l4 = new QVBoxLayout(g4);
  AddRow(l4, "企业分类", Named<QComboBox>("企业大分类_组合框", g4));
  column->addWidget(g4);

  auto* g5 = Named<QGroupBox>("分组框5", panel);
  auto* l5 = new QVBoxLayout(g5);
  AddRow(l5, "新闻标签", Named<QComboBox>("新闻标签_组合框", g5));
  AddRow(l5, "添加人", Named<QLineEdit>("添加人_编辑框", g5));
  AddRow(l5, "新闻来源", Named<QLineEdit>("新闻来源_编辑框", g5));
  AddRow(l5, "新闻频道", Named<QComboBox>("新闻频道_组合框", g5));
  AddRow(l5, "新闻类型", Named<QComboBox>("新闻类型_组合框", g5));
  column->addWidget(g5);
  column->addStretch(1);
  return panel;
}

MarketUi* EnsureMarketUi(MainWindow& window, AppState& state) {
  if (MarketUi* existing = MarketUi::Of(window)) return existing;
  return new MarketUi(window, state);
}

}  // namespace

MarketUi::MarketUi(MainWindow& window, AppState& state, const QString& storagePath)
    : QObject(&window), window_(window), state_(state) {
  setObjectName(QStringLiteral("MarketUi"));
  // The demo maps the marketplace's real host names to itself: its cookies must never land in
  // the seller's real profile, nor the real ones reach the demo.
  QString folder = storagePath;
  if (folder.isEmpty())
    folder = state.demoMode ? DemoBrowserStoragePath(state) : BrowserProfile::DefaultStoragePath();
  profile_ = std::make_unique<BrowserProfile>(
      state.market, folder, nullptr,
      state.demoMode ? QStringLiteral("orvanta-demo") : QStringLiteral("orvanta"));
  offerBrowser_ = new Browser(*profile_, QStringLiteral("互联网浏览器2"));
  offerBrowser_->SetOfferCapture(state.endpoints.OfferFormAddress(),
                                 &state.market.capturedOfferPost);
  imageBrowser_ = new Browser(*profile_, QStringLiteral("互联网浏览器1"));
  for (Browser* browser : {offerBrowser_.data(), imageBrowser_.data()}) {
    connect(browser, &Browser::renderProcessLost, this,
            [this](const QString& text) { window_.ShowStatus(text); });
  }
}

MarketUi::~MarketUi() {
  delete login_.data();
  for (std::jthread& w : workers_) w.request_stop();
  workers_.clear();  // joins
  // The browsers must go before their profile.
  delete offerBrowser_.data();
  delete imageBrowser_.data();
}

MarketUi* MarketUi::Of(const MainWindow& window) {
  return window.findChild<MarketUi*>(QStringLiteral("MarketUi"), Qt::FindDirectChildrenOnly);
}

std::shared_ptr<PasswordVault> MarketUi::Vault() {
  if (!vault_) {
    vault_ = std::make_shared<KeychainVault>(
        state_.demoMode ? QString::fromLatin1(kDemoKeyringService) : QStringLiteral("Orvanta"));
  }
  return vault_;
}

std::string MarketUi::RememberedAccount(const std::string& configName, bool* readable) const {
  if (readable) *readable = true;
  if (!state_.configStore) return std::string();
  return ReadLoginAccount(state_.configStore->EffectiveValue(configName, "登录面板参数"), readable);
}

void MarketUi::CarryRememberedPassword(const QString& fromConfig, const QString& toConfig) {
  if (fromConfig == toConfig) return;
  const QString account = QString::fromStdString(RememberedAccount(toConfig.toStdString()));
  if (account.isEmpty()) return;
  std::shared_ptr<PasswordVault> vault = Vault();
  vault->Read(PasswordKey(fromConfig, account), [vault, key = PasswordKey(toConfig, account)](
                                                    VaultRead result, const QString& password) {
    if (result == VaultRead::Found) vault->Write(key, password, [](bool) {});
  });
}

LoginWindow* MarketUi::OpenLoginWindow(bool modal) {
  if (!login_) {
    login_ = new LoginWindow(*this, Vault(), &window_);
    login_->setWindowFlag(Qt::Window);
  }
  login_->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
  login_->show();
  login_->raise();
  login_->activateWindow();
  return login_;
}

void MarketUi::SetPublishPageAddressProvider(std::function<QString()> provider) {
  publishPage_ = std::move(provider);
}

QString MarketUi::PublishPageAddress() const {
  if (publishPage_) {
    QString address = publishPage_();
    if (!address.isEmpty()) return address;
  }
  return QString::fromStdString(state_.endpoints.OfferFormAddress());
}

void MarketUi::StartWorker(std::function<void(std::stop_token)> work) {
  workers_.emplace_back(std::move(work));
}

void BuildParameterPage(MainWindow& window, AppState& state) {
  MarketUi* market = EnsureMarketUi(window, state);
  QWidget* page = window.Page(5);
  auto* outer = new QHBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* canvas = new QWidget(page);
  canvas->setObjectName(QStringLiteral("画板1"));
  outer->addWidget(canvas);
  auto* row = new QHBoxLayout(canvas);
  row->setContentsMargins(4, 4, 4, 4);
  auto* scroll = new QScrollArea(canvas);
  scroll->setWidgetResizable(true);
  scroll->setFixedWidth(280);
  scroll->setWidget(BuildProductControls(canvas));
  row->addWidget(scroll);
  Browser* browser = market->OfferBrowser();
  browser->setParent(canvas);
  row->addWidget(browser, 1);
}

Browser* BuildImageBrowser(MainWindow& window, AppState& state) {
  MarketUi* market = EnsureMarketUi(window, state);
  return market->ImageBrowser();
}

}  // namespace orvanta::ui

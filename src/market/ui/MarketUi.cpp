#include "market/ui/MarketUi.h"

#include "market/MarketSession.h"
#include "shell/Shell.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "shell/DemoFolders.h"
#include "market/ui/BrowserProfile.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/PasswordVault.h"
#include "market/ui/ToolsBrowserWindow.h"

namespace orvanta::ui {

MarketUi::MarketUi(Shell& shell, MarketSession& session, MarketUiSetup setup,
                   const QString& storagePath)
    : QObject(&shell.Frame()), shell_(shell), session_(session), setup_(std::move(setup)) {
  setObjectName(QStringLiteral("MarketUi"));
  // The demo maps the marketplace's real host names to itself: its cookies must never land in
  // the seller's real profile, nor the real ones reach the demo.
  QString folder = storagePath;
  if (folder.isEmpty())
    folder = setup_.demoMode ? DemoBrowserStoragePath(setup_.demoDirectory)
                             : BrowserProfile::DefaultStoragePath();
  profile_ = std::make_unique<BrowserProfile>(
      session.Market(), folder, nullptr,
      setup_.demoMode ? QStringLiteral("orvanta-demo") : QStringLiteral("orvanta"));
  offerBrowser_ = new Browser(*profile_, QStringLiteral("互联网浏览器2"));
  offerBrowser_->SetOfferCapture(session.StartEndpoints().OfferFormAddress(),
                                 &session.Market().capturedOfferPost);
  imageBrowser_ = new Browser(*profile_, QStringLiteral("互联网浏览器1"));
  for (Browser* browser : {offerBrowser_.data(), imageBrowser_.data()}) {
    connect(browser, &Browser::renderProcessLost, this,
            [this](const QString& text) { shell_.ShowStatus(text); });
  }
}

MarketUi::~MarketUi() {
  delete login_.data();
  workers_.StopAll();  // a detection reads the profile's cookies
  // The browsers must go before their profile.
  delete offerBrowser_.data();
  delete imageBrowser_.data();
  delete toolsBrowser_.data();
}

ToolsBrowserWindow& MarketUi::ToolsBrowser() {
  if (!toolsBrowser_) {
    toolsBrowser_ = new ToolsBrowserWindow(*profile_, &shell_.Frame());
    connect(&toolsBrowser_->View(), &Browser::renderProcessLost, this,
            [this](const QString& text) { shell_.ShowStatus(text); });
  }
  return *toolsBrowser_;
}

std::shared_ptr<PasswordVault> MarketUi::Vault() {
  if (!vault_) {
    vault_ = std::make_shared<KeychainVault>(
        setup_.demoMode ? QString::fromLatin1(kDemoKeyringService) : QStringLiteral("Orvanta"));
  }
  return vault_;
}

std::string MarketUi::RememberedAccount(const std::string& configName, bool* readable) const {
  if (readable) *readable = true;
  if (!setup_.rememberedAccount) return std::string();
  bool ok = true;
  std::string account = setup_.rememberedAccount(configName, &ok);
  if (readable) *readable = ok;
  return account;
}

// The account is looked up under the new name, so the new configuration must already be saved. For
// account "u" copied from "A" to "B", the password moves from "marketplace/A/u" to
// "marketplace/B/u". The callback holds the vault itself, so the answer may arrive after this
// object is gone; any result but Found writes nothing.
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

LoginWindow* MarketUi::CurrentLoginWindow() const {
  return login_;
}

LoginWindow* MarketUi::OpenLoginWindow(bool modal) {
  // Null again once the previous window was destroyed, so a fresh one is built then.
  if (!login_) {
    login_ = new LoginWindow(*this, Vault(), &shell_.Frame());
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
  return QString::fromStdString(session_.StartEndpoints().OfferFormAddress());
}

void MarketUi::StartWorker(std::function<void(std::stop_token)> work, std::function<void()> done) {
  workers_.Start(std::move(work), this, std::move(done));
}

}  // namespace orvanta::ui

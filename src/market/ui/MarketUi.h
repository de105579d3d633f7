// The marketplace access of the main window: the shared browser profile, the two embedded
// browsers (`互联网浏览器2` on the canvas `画板1` of page 5 "参数设置", `互联网浏览器1` on page 3
// "图片设置"), the login window and the login detection's worker threads.
//
// One MarketUi per MainWindow (its child); `MarketUi::Of(window)` finds it. GUI thread only,
// except the detection workers, which reach the GUI only through PostToUi.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "market/ui/Browser.h"
#include "market/ui/LoginWindow.h"

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class Browser;
class BrowserProfile;
class LoginWindow;
class MainWindow;
class PasswordVault;

class MarketUi : public QObject {
  Q_OBJECT
 public:
  // `storagePath`: the browser profile's folder (empty: BrowserProfile::DefaultStoragePath()).
  MarketUi(MainWindow& window, AppState& state, const QString& storagePath = QString());
  ~MarketUi() override;

  [[nodiscard]] static MarketUi* Of(const MainWindow& window);
  // The window's MarketUi, created (as the window's child) when there is none yet.
  static MarketUi& Ensure(MainWindow& window, AppState& state);

  [[nodiscard]] MainWindow& Window() const { return window_; }
  [[nodiscard]] AppState& State() const { return state_; }
  [[nodiscard]] BrowserProfile& Profile() const { return *profile_; }
  // `互联网浏览器2` (marketplace pages, login, offer form capture).
  [[nodiscard]] Browser* OfferBrowser() const { return offerBrowser_; }
  // `互联网浏览器1` (the local picture page).
  [[nodiscard]] Browser* ImageBrowser() const { return imageBrowser_; }

  // Opens the login window, or raises the one already open. Modal callers get an application-
  // modal window (shown, not run in a nested loop; watch its destroyed signal).
  LoginWindow* OpenLoginWindow(bool modal);
  [[nodiscard]] LoginWindow* CurrentLoginWindow() const { return login_; }

  // The publish page shown after a login: the current publish type's page address. Until one is
  // set, the offer form.
  void SetPublishPageAddressProvider(std::function<QString()> provider);
  [[nodiscard]] QString PublishPageAddress() const;

  // Where the login window keeps passwords (default: the OS keyring).
  void SetPasswordVault(std::shared_ptr<PasswordVault> vault) { vault_ = std::move(vault); }
  [[nodiscard]] std::shared_ptr<PasswordVault> Vault();
  // The account remembered in a configuration's login panel (its "username"), read leniently;
  // empty when there is none. `readable` (optional) is false when the panel does not parse.
  [[nodiscard]] std::string RememberedAccount(const std::string& configName,
                                              bool* readable = nullptr) const;
  // After the configuration was saved under a new name: the remembered password of its account
  // is copied to the new name, so loading the copy later still fills the password.
  void CarryRememberedPassword(const QString& fromConfig, const QString& toConfig);

  // Pause between the login detection's cookie merges (1000 ms; tests shorten it).
  void SetDetectIntervalMs(int ms) { detectIntervalMs_ = ms; }
  [[nodiscard]] int DetectIntervalMs() const { return detectIntervalMs_; }

  // Runs `work` on a worker thread held here; the destructor stops and joins every worker, so
  // an abandoned detection never outlives the state it uses.
  void StartWorker(std::function<void(std::stop_token)> work);

 private:
  MainWindow& window_;
  AppState& state_;
  std::unique_ptr<BrowserProfile> profile_;
  QPointer<Browser> offerBrowser_;
  QPointer<Browser> imageBrowser_;
  std::shared_ptr<PasswordVault> vault_;
  QPointer<LoginWindow> login_;
  std::function<QString()> publishPage_;
  int detectIntervalMs_ = 1000;
  std::vector<std::jthread> workers_;
};

// Page 5 "参数设置" (ParameterPage.cpp): the canvas `画板1` with a scrolling panel of the
// product-form controls and `互联网浏览器2`. Creates the window's MarketUi when there is none yet.
void BuildParameterPage(MainWindow& window, AppState& state);
// `互联网浏览器1`, unplaced: the picture page's builder puts it on page 3 "图片设置".
Browser* BuildImageBrowser(MainWindow& window, AppState& state);

}  // namespace orvanta::ui

// The marketplace access of the main window: the shared browser profile, the embedded browsers
// (`互联网浏览器2` on the canvas `画板1` of page 5 "参数设置", `互联网浏览器1` on page 3
// "图片设置", `互联网浏览器3` in the offer tools' own window), the login window and the login
// detection's workers (on the shell's pool).
//
// One MarketUi per main window (a child of the shell's frame), built where the pages are wired and
// handed to the panels that use the browsers or the login window. GUI thread only, except the
// detection workers, which reach the GUI only through PostToUi.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <stop_token>
#include <vector>

#include "market/ui/Browser.h"
#include "platform/Clock.h"
#include "shell/WorkerThreads.h"

class QWidget;

namespace orvanta {
class MarketSession;
}

namespace orvanta::ui {

class Browser;
class BrowserProfile;
class LoginWindow;
class PasswordVault;
class Shell;
class ToolsBrowserWindow;

// What the marketplace access needs to know of the program beyond the session.
struct MarketUiSetup {
  // --demo: the browsers keep a profile of their own under `demoDirectory` (empty: the default
  // demo folder), and the passwords a keyring entry of their own.
  bool demoMode = false;
  std::string demoDirectory;
  // The current configuration's name (its login panel holds the remembered account).
  std::function<std::string()> configurationName;
  // True once the first configuration load has finished.
  std::function<bool()> configurationLoaded;
  // Reads the account remembered in a configuration's login panel; `readable` (never null) is
  // set false when the panel cannot be read. The configuration side owns that panel.
  std::function<std::string(const std::string& configName, bool* readable)> rememberedAccount;
};

class MarketUi : public QObject {
  Q_OBJECT
 public:
  // `storagePath`: the browser profile's folder (empty: BrowserProfile::DefaultStoragePath()).
  // `session` must outlive this object.
  MarketUi(Shell& shell, MarketSession& session, MarketUiSetup setup,
           const QString& storagePath = QString());
  ~MarketUi() override;

  [[nodiscard]] Shell& Window() const { return shell_; }
  [[nodiscard]] MarketSession& Session() const { return session_; }
  [[nodiscard]] std::string ConfigurationName() const {
    return setup_.configurationName ? setup_.configurationName() : std::string();
  }
  [[nodiscard]] bool ConfigurationLoaded() const {
    return !setup_.configurationLoaded || setup_.configurationLoaded();
  }
  [[nodiscard]] BrowserProfile& Profile() const { return *profile_; }
  // `互联网浏览器2` (marketplace pages, login, offer form capture).
  [[nodiscard]] Browser* OfferBrowser() const { return offerBrowser_; }
  // `互联网浏览器1` (the local picture page).
  [[nodiscard]] Browser* ImageBrowser() const { return imageBrowser_; }

  // The window in which the offer tools open the portal's pages (`互联网浏览器3`), made on first
  // use; never the offer form's browser.
  ToolsBrowserWindow& ToolsBrowser();

  // Opens the login window, or raises the one already open. Modal callers get an application-
  // modal window (shown, not run in a nested loop; watch its destroyed signal).
  LoginWindow* OpenLoginWindow(bool modal);
  [[nodiscard]] LoginWindow* CurrentLoginWindow() const;

  // The publish page shown after a login: the current publish type's page address. Until one is
  // set, the offer form.
  void SetPublishPageAddressProvider(std::function<QString()> provider);
  [[nodiscard]] QString PublishPageAddress() const;

  // Where the login window keeps passwords (default: the OS keyring).
  void SetPasswordVault(std::shared_ptr<PasswordVault> vault) { vault_ = std::move(vault); }
  [[nodiscard]] std::shared_ptr<PasswordVault> Vault();
  // The account remembered in a configuration's login panel (its "username"), read leniently;
  // empty when there is none (or no reader was set up). `readable` (optional) is false when
  // the panel does not parse.
  [[nodiscard]] std::string RememberedAccount(const std::string& configName,
                                              bool* readable = nullptr) const;
  // After the configuration was saved under a new name: the remembered password of its account
  // is copied to the new name, so loading the copy later still fills the password.
  void CarryRememberedPassword(const QString& fromConfig, const QString& toConfig);

  // Pause between the login detection's cookie merges (1000 ms; tests shorten it).
  void SetDetectIntervalMs(int ms) { detectIntervalMs_ = ms; }
  [[nodiscard]] int DetectIntervalMs() const { return detectIntervalMs_; }

  // Runs `work` on a worker held here; once it has returned, `done` runs on the GUI thread
  // (dropped when this MarketUi is gone first). The destructor stops and joins every worker, so
  // an abandoned detection never outlives the state it uses. Throws std::system_error when no
  // thread can be started.
  void StartWorker(std::function<void(std::stop_token)> work, std::function<void()> done);
  // The clock the workers pause with (tests pass a fake one). GUI thread, before any work runs.
  void SetClock(Clock& clock) { clock_ = &clock; }
  [[nodiscard]] Clock& WorkerClock() const { return *clock_; }

 signals:
  // A configuration's load has finished (the page wiring forwards it from the configuration's
  // window side): the login window fills the remembered account only then.
  void configurationLoaded();
  // The login window's login was confirmed by the marketplace.
  void loginConfirmed();
  // The login window's automatic try (LoginWindow::TryAutomaticLogin) did not log in: `reason`
  // says why (no remembered password, a refused login, a picture code to type); the window's
  // status says it too.
  void automaticLoginFailed(const QString& reason);

 private:
  Shell& shell_;
  MarketSession& session_;
  MarketUiSetup setup_;
  std::unique_ptr<BrowserProfile> profile_;
  QPointer<Browser> offerBrowser_;
  QPointer<Browser> imageBrowser_;
  QPointer<ToolsBrowserWindow> toolsBrowser_;
  std::shared_ptr<PasswordVault> vault_;
  QPointer<LoginWindow> login_;
  std::function<QString()> publishPage_;
  int detectIntervalMs_ = 1000;
  Clock* clock_ = &RealClock();
  WorkerThreads workers_;  // last: stopped and joined before the members above go away
};

// Page 5 "参数设置" (ParameterPage.cpp), built into `page`: the canvas `画板1` with a scrolling
// panel of the product-form controls and `market`'s `互联网浏览器2`. Returns the input controls
// whose states the configuration stores, in the order of the window's design.
std::vector<QWidget*> BuildParameterPage(MarketUi& market, QWidget& page);

}  // namespace orvanta::ui

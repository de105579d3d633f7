// `LoginWindow` ("用户登录："): logs the seller in through the marketplace's own login page in
// `互联网浏览器2`. The window types account, password and (when the user typed one from the
// picture) the captcha into the page's login frame and clicks its login button. The window shows
// the page's captcha picture itself (`验证码_图片框`; a click asks the page for a new one), so
// the seller never needs the page behind the window;
// `DetectLogin` then copies the browser's marketplace cookies into the session cookie for a few
// seconds on a worker and confirms the login by the marketplace's welcome text; on success the
// browser goes to the publish page and the window closes itself. Logout expires the browser's
// marketplace cookies and empties the session.
//
// The password is kept only in the OS keyring (PasswordVault), under the configuration and the
// account; it is never written to the database and never logged.
//
// GUI thread only. The detection worker touches no widget: it reads the cookie mirror and the
// session cookie (both thread-safe) and posts its outcome to the GUI thread. Destroying the
// window abandons a running detection.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <stop_token>

class QImage;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace orvanta {
struct Endpoints;
class SessionCookie;
}  // namespace orvanta

namespace orvanta::ui {

class MarketUi;
class PasswordVault;

class LoginWindow : public QDialog {
  Q_OBJECT
 public:
  LoginWindow(MarketUi& market, std::shared_ptr<PasswordVault> vault, QWidget* parent = nullptr);
  ~LoginWindow() override;

  // The status bar text of the window (`状态条1`).
  [[nodiscard]] QString StatusText() const;
  // One login with the remembered account and password, the same steps as a click on 登录, as
  // soon as the window has filled them; MarketUi::automaticLoginFailed when it cannot.
  void TryAutomaticLogin();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FirstActivated();
  void WaitForConfigurationLoad();
  void FillRemembered();
  void OnLoginClicked();
  void OnLogoutClicked();
  void FillLoginFrame();
  void KeepClearOfLoginFrame();
  void StartDetectLogin();
  void DetectFinished(bool confirmed);
  void LoginFailedToStart(const QString& message);
  void SetStatus(const QString& text);
  // The captcha picture beside the captcha box follows the page's (a new one with `renew`).
  void FollowCaptchaPicture(bool renew);
  void ShowCaptchaPicture(const QImage& picture);
  // The automatic try, once the remembered fields are in.
  void AutomaticLoginIfAsked();
  void AutomaticLoginFailed(const QString& reason);
  void AutomaticLoginWhenFrameReady(int loadsLeft);
  void WaitForLoginPage(int loadsLeft);

  MarketUi& market_;
  std::shared_ptr<PasswordVault> vault_;
  std::shared_ptr<std::stop_source> detection_;
  bool activated_ = false;
  // Only the latest read of the captcha picture is shown.
  int pictureRead_ = 0;
  bool filled_ = false;         // FillRemembered has put in what it found
  bool automaticAsked_ = false;  // TryAutomaticLogin waits for the fields
  bool automaticRunning_ = false;
  QLineEdit* account_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* captcha_ = nullptr;
  QLabel* captchaPicture_ = nullptr;
  QPushButton* login_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* logout_ = nullptr;
  QStatusBar* status_ = nullptr;
};

// The marketplace confirms the session (its posting navigation page shows the welcome text).
// Blocking HTTP: call it on a worker.
[[nodiscard]] bool ConfirmLogin(const Endpoints& endpoints, SessionCookie& session);

}  // namespace orvanta::ui

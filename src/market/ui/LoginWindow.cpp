#include "market/ui/LoginWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>
#include <system_error>

#include "shell/NamedWidgets.h"
#include "market/MarketSession.h"
#include "shell/Shell.h"
#include "shell/PostToUi.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/BrowserProfile.h"
#include "market/ui/LoginFrame.h"
#include "market/ui/MarketUi.h"
#include "market/ui/PasswordVault.h"
#include "platform/Encoding.h"
#include "platform/HttpClient.h"

namespace orvanta::ui {
namespace {

// Also a marker: FillLoginFrame compares the field with this text to tell an untouched hint from a
// typed code.
const QString kCaptchaHint = QStringLiteral("如无验证码，可不输入");
const QString kLoading = QStringLiteral("载入中...");
// Used both to open the login page and, in KeepClearOfLoginFrame, to recognise it.
constexpr char kLoginPagePath[] = "/member/signin.htm";
// Said when the page shows no reason of its own.
const QString kMaybeFailed = QStringLiteral("登录可能失败了，可能此次登录需要输入验证码！");

}  // namespace

// Waits for the HTTP response, so StartDetectLogin calls it on the worker rather than the GUI
// thread. The session counts as logged in only if the returned page contains the greeting below;
// an empty or different body means no.
bool ConfirmLogin(const Endpoints& endpoints, SessionCookie& session) {
  HttpClient client(endpoints, session);
  HttpRequestOptions options;
  options.url = "http://" + endpoints.MarketplaceOfferHost + "/offer/post/post_navigation.htm";
  options.useSession = true;
  HttpResponse response = client.Request(options);
  // The body is converted from GBK first, since the literal it is searched for is UTF-8.
  return GbkToUtf8(response.body).find("欢迎光临我的阿里") != std::string::npos;
}

LoginWindow::LoginWindow(MarketUi& market, std::shared_ptr<PasswordVault> vault, QWidget* parent)
    : QDialog(parent), market_(market), vault_(std::move(vault)) {
  setObjectName(QStringLiteral("LoginWindow"));
  setWindowTitle(QStringLiteral("用户登录："));
  setAttribute(Qt::WA_DeleteOnClose);

  auto* grid = new QGridLayout;
  grid->addWidget(Named<QLabel>("标签1", "平台账户：", this), 0, 0);
  account_ = Named<QLineEdit>("账户_编辑框", this);
  grid->addWidget(account_, 0, 1);
  grid->addWidget(Named<QLabel>("标签2", "平台密码：", this), 1, 0);
  password_ = Named<QLineEdit>("密码_编辑框", this);
  password_->setEchoMode(QLineEdit::Password);
  grid->addWidget(password_, 1, 1);
  grid->addWidget(Named<QLabel>("标签4", "验证码：", this), 2, 0);
  captcha_ = Named<QLineEdit>("验证码_编辑框", this);
  captcha_->setText(kCaptchaHint);
  captcha_->setStyleSheet(QStringLiteral("color: gray"));
  captcha_->installEventFilter(this);
  grid->addWidget(captcha_, 2, 1);
  captchaPicture_ = new QLabel(this);
  captchaPicture_->setObjectName(QStringLiteral("验证码_图片框"));
  captchaPicture_->setFixedSize(100, 36);
  captchaPicture_->setAlignment(Qt::AlignCenter);
  captchaPicture_->installEventFilter(this);
  grid->addWidget(captchaPicture_, 2, 2);

  login_ = Named<QPushButton>("登录_按钮", "登录", this);
  cancel_ = Named<QPushButton>("取消_按钮", "取消", this);
  logout_ = Named<QPushButton>("注销_按钮", "注销", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(login_);
  buttons->addWidget(cancel_);
  buttons->addWidget(logout_);

  status_ = new QStatusBar(this);
  status_->setObjectName(QStringLiteral("状态条1"));
  status_->setSizeGripEnabled(false);

  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addLayout(buttons);
  column->addWidget(status_);

  connect(login_, &QPushButton::clicked, this, &LoginWindow::OnLoginClicked);
  connect(cancel_, &QPushButton::clicked, this, &QObject::deleteLater);
  connect(logout_, &QPushButton::clicked, this, &LoginWindow::OnLogoutClicked);

  // Every page the browser loads while the window is open may put the login frame elsewhere.
  if (Browser* browser = market_.OfferBrowser()) {
    connect(browser, &QWebEngineView::loadFinished, this, [this] {
      KeepClearOfLoginFrame();
      FollowCaptchaPicture(false);
    });
  }

  // Window created.
  MarketSession& session = market_.Session();
  if (session.LoggedIn()) {
    login_->setText(QStringLiteral("已经登录"));
    login_->setEnabled(false);
    return;
  }
  market_.Profile().ExpireBrowserCookies(session.StartEndpoints().MarketplaceMemberHost);
  if (Browser* browser = market_.OfferBrowser()) {
    NavigateBrowser(
        *browser, QString::fromStdString("http://" + session.StartEndpoints().MarketplaceLoginHost +
                                         kLoginPagePath));
  }
}

LoginWindow::~LoginWindow() {
  MarketSession& session = market_.Session();
  session.Login().SetAccountCredentials(
      (account_->text() + QLatin1Char(',') + password_->text()).toStdString());
  if (detection_) detection_->request_stop();
  session.Login().SetLoginInProgress(false);
}

QString LoginWindow::StatusText() const {
  return status_->currentMessage();
}

void LoginWindow::SetStatus(const QString& text) {
  status_->showMessage(text);
}

void LoginWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Showing the window again must not lock the fields and overwrite them a second time.
  if (!activated_) {
    activated_ = true;
    FirstActivated();
  }
  KeepClearOfLoginFrame();
}

// The window opens over the main window, where the browser shows the login frame with the
// captcha picture the seller must read: it moves beside the frame, or at least beside the picture
// when the screen has no room beside the whole frame. A window already clear stays put.
void LoginWindow::KeepClearOfLoginFrame() {
  Browser* browser = market_.OfferBrowser();
  if (!browser || !browser->isVisible()) return;
  // Other pages have frames too (the offer form's editor); only the login page's matters.
  const QUrl shown = browser->url();
  const QUrl loginHost(
      QString::fromStdString("http://" + market_.Session().StartEndpoints().MarketplaceLoginHost));
  if (shown.host() != loginHost.host() || shown.path() != QLatin1String(kLoginPagePath)) return;
  QPointer<LoginWindow> self(this);
  ReadLoginFrameAreas(*browser, [self](const LoginFrameAreas& areas) {
    if (!self || !self->isVisible()) return;
    const QRect screen = self->screen() ? self->screen()->availableGeometry() : QRect();
    for (const QRect& area : {areas.frame, areas.captcha}) {
      if (area.isEmpty()) continue;
      if (!self->frameGeometry().intersects(area)) return;
      if (std::optional<QPoint> place = PlaceClearOf(area, self->frameGeometry().size(), screen)) {
        self->move(*place);
        return;
      }
    }
  });
}

void LoginWindow::FirstActivated() {
  // Nothing can be typed or submitted while the placeholders are shown, since FillRemembered is
  // going to replace the contents.
  for (QWidget* w : {static_cast<QWidget*>(captcha_), static_cast<QWidget*>(password_),
                     static_cast<QWidget*>(account_), static_cast<QWidget*>(login_)}) {
    w->setEnabled(false);
  }
  account_->setText(kLoading);
  password_->setText(kLoading);
  WaitForConfigurationLoad();
}

// Waits on the event loop (no nested loop) for the load's end. The flag is set on the load's
// worker before its end is posted to this thread, so a load that has not set it yet is still to
// announce its end here.
void LoginWindow::WaitForConfigurationLoad() {
  if (!market_.ConfigurationLoaded()) {
    connect(&market_, &MarketUi::configurationLoaded, this,
            &LoginWindow::WaitForConfigurationLoad, Qt::SingleShotConnection);
    return;
  }
  bool loggedIn = market_.Session().LoggedIn();
  for (QWidget* w : {static_cast<QWidget*>(captcha_), static_cast<QWidget*>(password_),
                     static_cast<QWidget*>(account_)}) {
    w->setEnabled(true);
  }
  login_->setEnabled(!loggedIn);
  FillRemembered();
}

void LoginWindow::FillRemembered() {
  MarketSession& session = market_.Session();
  bool readable = true;
  std::string account = market_.RememberedAccount(market_.ConfigurationName(), &readable);
  if (!readable) {
    SetStatus(QStringLiteral("配置读取失败,联系技术解决问题!"));
    return;
  }
  // Without a remembered account, the pair typed last in this session (kept in memory only).
  std::string password;
  if (account.empty()) {
    std::string typed = session.Login().AccountCredentials();
    size_t comma = typed.find(',');
    if (comma != std::string::npos) {
      account = typed.substr(0, comma);
      password = typed.substr(comma + 1);
    }
  }
  account_->setText(QString::fromStdString(account));
  password_->setText(QString::fromStdString(password));
  captcha_->clear();
  captcha_->setEnabled(true);
  if (account.empty() || !password.empty()) {
    filled_ = true;
    AutomaticLoginIfAsked();
    return;
  }
  QPointer<LoginWindow> self(this);
  QString key = PasswordKey(QString::fromStdString(market_.ConfigurationName()),
                            QString::fromStdString(account));
  vault_->Read(key, [self, account](VaultRead result, const QString& password) {
    if (!self || self->account_->text().toStdString() != account) return;
    if (result == VaultRead::Found) {
      if (self->password_->text().isEmpty()) self->password_->setText(password);
    } else if (result == VaultRead::NoKeyring) {
      self->SetStatus(QStringLiteral("系统没有可用的密码保管库，密码不会被记住"));
    }
    self->filled_ = true;
    self->AutomaticLoginIfAsked();
  });
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == captchaPicture_ && e->type() == QEvent::MouseButtonRelease &&
      !captchaPicture_->pixmap().isNull()) {
    FollowCaptchaPicture(true);
    return true;
  }
  if (watched == captcha_ && e->type() == QEvent::FocusIn) {
    captcha_->clear();
    captcha_->setStyleSheet(QStringLiteral("color: black"));
    QFont font(QStringLiteral("宋体"), 10);
    font.setBold(true);
    captcha_->setFont(font);
  }
  return QDialog::eventFilter(watched, e);
}

void LoginWindow::closeEvent(QCloseEvent* e) {
  if (market_.Session().Login().LoginInProgress()) {
    SetStatus(QStringLiteral("稍等，正在处理登录..."));
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void LoginWindow::LoginFailedToStart(const QString& message) {
  SetStatus(message);
  login_->setText(QStringLiteral("登录"));
  login_->setEnabled(true);
  if (automaticRunning_) AutomaticLoginFailed(message);
}

void LoginWindow::OnLoginClicked() {
  MarketSession& session = market_.Session();
  if (session.LoggedIn()) {
    SetStatus(QStringLiteral("已经登录了！"));
    return;
  }
  // Refused before anything reaches the page: the marketplace would only count a failed login.
  if (account_->text().trimmed().isEmpty()) {
    SetStatus(QStringLiteral("请输入平台账户！"));
    account_->setFocus();
    return;
  }
  if (password_->text().isEmpty()) {
    SetStatus(QStringLiteral("请输入平台密码！"));
    password_->setFocus();
    return;
  }
  login_->setEnabled(false);
  login_->setText(QStringLiteral("正在登录"));
  Browser* browser = market_.OfferBrowser();
  if (!browser) {
    LoginFailedToStart(QStringLiteral("稍等网页还未加载完毕..."));
    return;
  }
  QPointer<LoginWindow> self(this);
  PageReady(*browser, [self](bool ready) {
    if (!self) return;
    if (!ready) {
      self->LoginFailedToStart(QStringLiteral("稍等网页还未加载完毕..."));
      return;
    }
    self->FillLoginFrame();
  });
}

// The login form lives in the page's first iframe: focus and fill its fields, copy the typed
// captcha when there is one, and click its login button. Missing pieces do nothing; the
// detection then reports the failure.
void LoginWindow::FillLoginFrame() {
  Browser* browser = market_.OfferBrowser();
  QPointer<LoginWindow> self(this);
  const QString account = account_->text();
  const QString password = password_->text();
  const QString captcha = captcha_->text() == kCaptchaHint ? QString() : captcha_->text();
  WithLoginFrame(*browser, [self, account, password, captcha](const DocumentHandle& frame) {
    if (!self) return;
    ElementById(frame, QStringLiteral("TPL_username_1"), [=](const ElementHandle& user) {
      FocusElement(user);
      SetElementValue(user, account);
      ElementById(frame, QStringLiteral("TPL_password_1"), [=](const ElementHandle& pw) {
        SetElementValue(pw, password);
        auto submit = [=] {
          ElementById(frame, QStringLiteral("J_SubmitStatic"), [=](const ElementHandle& b) {
            ClickElement(b, [self, account, password](bool) {
              if (!self) return;
              self->market_.Session().Login().SetAccountCredentials(
                  (account + QLatin1Char(',') + password).toStdString());
              self->StartDetectLogin();
            });
          });
        };
        if (captcha.isEmpty()) {
          submit();
          return;
        }
        ElementById(frame, QStringLiteral("J_CodeInput_i"), [=](const ElementHandle& code) {
          SetElementValue(code, captcha, [submit](bool) { submit(); });
        });
      });
    });
  });
}

void LoginWindow::StartDetectLogin() {
  MarketSession& session = market_.Session();
  session.Login().SetLoginInProgress(true);
  Browser* browser = market_.OfferBrowser();
  const QString address = browser ? CurrentAddress(*browser) : QString();
  const bool inDomain =
      address.contains(QString::fromStdString(session.StartEndpoints().MarketplaceDomain));
  if (inDomain && browser && browser->Loading()) {
    market_.Window().ShowStatus(QStringLiteral("稍等，正在处理网页..."));
  }
  detection_ = std::make_shared<std::stop_source>();
  auto stop = detection_;
  QPointer<LoginWindow> self(this);
  BrowserProfile* profile = &market_.Profile();
  const std::chrono::milliseconds interval(market_.DetectIntervalMs());
  Clock& clock = market_.WorkerClock();
  // -1: no answer (the detection was abandoned); otherwise whether the login was confirmed.
  auto confirmed = std::make_shared<std::atomic<int>>(-1);
  try {
    market_.StartWorker(
        [&session, &clock, profile, stop, inDomain, interval, confirmed](std::stop_token owner) {
          std::stop_callback abandon(owner, [stop] { stop->request_stop(); });
          // `DetectLogin`: collect the cookies the marketplace sets during the seconds after the
          // click (the browser's win over older values), then ask the marketplace.
          if (inDomain) {
            for (int i = 0; i < 8; ++i) {
              if (!clock.SleepUnlessStopped(interval, stop->get_token())) return;
              std::string old = session.Cookie().Text();
              std::string fresh =
                  profile->ReadBrowserCookies(session.StartEndpoints().MarketplaceHomeHost);
              MergeCookies(old, fresh);
              session.Cookie().Set(old);
            }
          }
          if (stop->stop_requested()) return;
          const bool ok =
              !session.Cookie().Empty() && ConfirmLogin(session.StartEndpoints(), session.Cookie());
          if (!stop->stop_requested()) *confirmed = ok ? 1 : 0;
        },
        [self, confirmed] {
          if (self && *confirmed >= 0) self->DetectFinished(*confirmed == 1);
        });
  } catch (const std::system_error&) {
    detection_.reset();
    session.Login().SetLoginInProgress(false);
    LoginFailedToStart(QStringLiteral("登录检测无法启动，请重试"));
  }
}

void LoginWindow::DetectFinished(bool confirmed) {
  MarketSession& session = market_.Session();
  if (!confirmed) {
    login_->setText(QStringLiteral("登录"));
    login_->setEnabled(true);
    SetStatus(kMaybeFailed);
    session.Login().SetLoginInProgress(false);
    if (automaticRunning_) AutomaticLoginFailed(QStringLiteral("登录未成功，可能需要输入验证码"));
    // The page's own reason ("wrong password", "enter the code") says more than a guess; the
    // captcha picture it may now show comes into this window.
    if (Browser* browser = market_.OfferBrowser()) {
      QPointer<LoginWindow> self(this);
      ReadLoginError(*browser, [self](const QString& reason) {
        // A new attempt since then has its own outcome.
        if (!self || reason.isEmpty() || self->StatusText() != kMaybeFailed) return;
        self->SetStatus(QStringLiteral("登录失败：") + reason);
      });
    }
    KeepClearOfLoginFrame();
    FollowCaptchaPicture(false);
    return;
  }
  session.Login().SetLoginConfirmed(true);
  automaticRunning_ = false;
  emit market_.loginConfirmed();
  QString account = QString::fromStdString(session.Login().Account());
  market_.Window().SetUserStatus(QStringLiteral("当前登录用户：") + account);
  // Remember the password in the keyring only.
  vault_->Write(
      PasswordKey(QString::fromStdString(market_.ConfigurationName()), account), password_->text(),
      [market = QPointer<MarketUi>(&market_)](bool ok) {
        if (!ok && market) {
          market->Window().ShowStatus(QStringLiteral("系统没有可用的密码保管库，密码不会被记住"));
        }
      });
  // `OpenPublishPage`.
  if (Browser* browser = market_.OfferBrowser()) {
    QPointer<Browser> target(browser);
    QPointer<MarketUi> market(&market_);
    WaitPageComplete(*browser, [target, market] {
      if (target && market) NavigateBrowser(*target, market->PublishPageAddress());
      if (market) market->Session().Login().SetLoginInProgress(false);
    });
  } else {
    session.Login().SetLoginInProgress(false);
  }
  detection_.reset();
  // Closed from the event loop, never from inside the worker's notification.
  deleteLater();
}

void LoginWindow::OnLogoutClicked() {
  MarketSession& session = market_.Session();
  login_->setEnabled(true);
  market_.Profile().ExpireBrowserCookies(session.StartEndpoints().MarketplaceHomeHost);
  session.Cookie().Clear();
  session.Login().SetLoginConfirmed(false);
  market_.Window().SetUserStatus(QStringLiteral("当前用户：未登录"));
  if (Browser* browser = market_.OfferBrowser()) {
    NavigateBrowser(*browser, QString::fromStdString("https://" +
                                                     session.StartEndpoints().MarketplaceLoginHost +
                                                     "/member/signout.htm"));
  }
  deleteLater();
}

}  // namespace orvanta::ui

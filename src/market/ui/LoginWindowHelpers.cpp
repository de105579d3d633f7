// The login window's two helpers beside the seller's own clicks: the captcha picture shown
// beside the 验证码 box (copied from the login frame's own picture, renewed on a click), and the
// one automatic login a paused run asks for (the remembered fields, then the steps of a click on
// 登录). GUI thread only, like the rest of LoginWindow.
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QWebEngineView>

#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/LoginFrame.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"

namespace orvanta::ui {
namespace {

// Page loads the automatic login waits through for the login form (a redirect or two).
constexpr int kAutomaticLoginPageLoads = 3;

}  // namespace

void LoginWindow::FollowCaptchaPicture(bool renew) {
  Browser* browser = market_.OfferBrowser();
  if (!browser) return;
  const int read = ++pictureRead_;
  QPointer<LoginWindow> self(this);
  auto show = [self, read](const QImage& picture) {
    if (self && read == self->pictureRead_) self->ShowCaptchaPicture(picture);
  };
  if (renew) {
    RenewCaptchaPicture(*browser, show);
  } else {
    ReadCaptchaPicture(*browser, show);
  }
}

void LoginWindow::ShowCaptchaPicture(const QImage& picture) {
  if (picture.isNull()) {
    captchaPicture_->clear();
    captchaPicture_->setToolTip(QString());
    captchaPicture_->unsetCursor();
    return;
  }
  captchaPicture_->setPixmap(QPixmap::fromImage(picture).scaled(
      captchaPicture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  captchaPicture_->setToolTip(QStringLiteral("看不清？点击换一张"));
  captchaPicture_->setCursor(Qt::PointingHandCursor);
}

void LoginWindow::TryAutomaticLogin() {
  automaticAsked_ = true;
  if (filled_) AutomaticLoginIfAsked();
}

void LoginWindow::AutomaticLoginIfAsked() {
  if (!automaticAsked_) return;
  automaticAsked_ = false;
  if (account_->text().trimmed().isEmpty() || password_->text().isEmpty()) {
    AutomaticLoginFailed(QStringLiteral("没有记住的密码，请手动登录"));
    return;
  }
  AutomaticLoginWhenFrameReady(kAutomaticLoginPageLoads);
}

// The click of a seller who sees the login form: the form's frame must be there with its
// fields, or the click would fill nothing. The window's own navigation to the login page brings
// a load to wait for.
void LoginWindow::AutomaticLoginWhenFrameReady(int loadsLeft) {
  Browser* browser = market_.OfferBrowser();
  if (!browser) {
    AutomaticLoginFailed(QStringLiteral("稍等网页还未加载完毕..."));
    return;
  }
  QPointer<LoginWindow> self(this);
  WithLoginFrame(*browser, [self, loadsLeft](const DocumentHandle& frame) {
    if (!self) return;
    if (frame.Empty()) {
      self->WaitForLoginPage(loadsLeft);
      return;
    }
    ElementById(frame, QStringLiteral("TPL_username_1"), [self, loadsLeft](const ElementHandle& user) {
      if (!self) return;
      if (user.Empty()) {
        self->WaitForLoginPage(loadsLeft);
        return;
      }
      self->automaticRunning_ = true;
      self->OnLoginClicked();
    });
  });
}

void LoginWindow::WaitForLoginPage(int loadsLeft) {
  Browser* browser = market_.OfferBrowser();
  if (!browser || loadsLeft <= 0) {
    AutomaticLoginFailed(QStringLiteral("登录页面没有打开，请手动登录"));
    return;
  }
  connect(
      browser, &QWebEngineView::loadFinished, this,
      [this, loadsLeft] { AutomaticLoginWhenFrameReady(loadsLeft - 1); },
      Qt::SingleShotConnection);
}

void LoginWindow::AutomaticLoginFailed(const QString& reason) {
  automaticRunning_ = false;
  SetStatus(QStringLiteral("自动登录未成功：") + reason);
  emit market_.automaticLoginFailed(reason);
}

}  // namespace orvanta::ui

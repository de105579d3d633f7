#include "market/ui/BrowserProfile.h"

#include "market/StoredBrowserCookies.h"

#include <QDateTime>
#include <QDir>
#include <QNetworkCookie>
#include <QStandardPaths>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include "market/MarketState.h"
#include "platform/HttpClient.h"

namespace orvanta::ui {
namespace {

BrowserCookie ToBrowserCookie(const QNetworkCookie& c) {
  BrowserCookie out;
  out.name = c.name().toStdString();
  out.value = c.value().toStdString();
  out.domain = c.domain().toStdString();
  out.path = c.path().toStdString();
  out.httpOnly = c.isHttpOnly();
  out.secure = c.isSecure();
  // A session cookie has no expiration date to convert, so 0 stands for "no fixed expiry"; a
  // cookie that ends one day after the epoch gives 86400.
  out.expiresUtc = c.isSessionCookie() ? 0 : c.expirationDate().toSecsSinceEpoch();
  return out;
}

// The expiry is not carried back: the result only tells deleteCookie which cookie is meant.
QNetworkCookie ToNetworkCookie(const BrowserCookie& c) {
  QNetworkCookie out(QByteArray::fromStdString(c.name), QByteArray::fromStdString(c.value));
  out.setDomain(QString::fromStdString(c.domain));
  out.setPath(QString::fromStdString(c.path));
  out.setHttpOnly(c.httpOnly);
  out.setSecure(c.secure);
  return out;
}

}  // namespace

BrowserProfile::BrowserProfile(MarketState& market, const QString& storagePath, QObject* parent,
                               const QString& name)
    : QObject(parent), market_(market) {
  QDir().mkpath(storagePath);
  profile_ = std::make_unique<QWebEngineProfile>(name);
  profile_->setPersistentStoragePath(storagePath);
  profile_->setCachePath(storagePath + QStringLiteral("/cache"));
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  SetBrowserUserAgent(QString::fromLatin1(DefaultUserAgent));
  QWebEngineCookieStore* store = profile_->cookieStore();
  connect(store, &QWebEngineCookieStore::cookieAdded, this, &BrowserProfile::OnCookieAdded);
  // Without this second connection the mirror would go on returning cookies that the engine has
  // already dropped.
  connect(store, &QWebEngineCookieStore::cookieRemoved, this, &BrowserProfile::OnCookieRemoved);
  // Cookies saved by an earlier run are sent by the engine but never reported again (not even
  // by loadAllCookies in this Qt version): prime the mirror from the engine's own file.
  for (BrowserCookie& c :
       ReadStoredBrowserCookies((storagePath + QStringLiteral("/Cookies")).toStdString(),
                                QDateTime::currentSecsSinceEpoch()))
    market_.browserCookies.Add(std::move(c));
}

void BrowserProfile::LoadStoredCookies() {
  // The flag makes this a one-time request, so calling it after every page load is harmless.
  if (storedCookiesLoaded_) return;
  storedCookiesLoaded_ = true;
  profile_->cookieStore()->loadAllCookies();
}

BrowserProfile::~BrowserProfile() {
  emit aboutToGo();
}

QString BrowserProfile::DefaultStoragePath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         QStringLiteral("/browser");
}

bool BrowserProfile::SetBrowserUserAgent(const QString& userAgent) {
  // An empty string is refused and leaves the current user agent in place.
  if (!profile_ || userAgent.isEmpty()) return false;
  profile_->setHttpUserAgent(userAgent);
  return profile_->httpUserAgent() == userAgent;
}

std::string BrowserProfile::ReadBrowserCookies(const std::string& host) const {
  return market_.browserCookies.ReadBrowserCookies(host, QDateTime::currentSecsSinceEpoch());
}

void BrowserProfile::ExpireBrowserCookies(const std::string& host) {
  for (const BrowserCookie& c :
       market_.browserCookies.TakeForExpiry(host, QDateTime::currentSecsSinceEpoch())) {
    profile_->cookieStore()->deleteCookie(ToNetworkCookie(c));
  }
}

void BrowserProfile::OnCookieAdded(const QNetworkCookie& cookie) {
  market_.browserCookies.Add(ToBrowserCookie(cookie));
}

void BrowserProfile::OnCookieRemoved(const QNetworkCookie& cookie) {
  market_.browserCookies.Remove(ToBrowserCookie(cookie));
}

}  // namespace orvanta::ui

// The one browser profile shared by the program's embedded browsers: persistent storage (cookies
// survive a restart) under the given folder, the program's user agent, and the cookie functions
// `ReadBrowserCookies` / `ExpireBrowserCookies` over a mirror of its cookie store (HttpOnly
// cookies included) kept in MarketState::browserCookies.
//
// Thread-safety: ReadBrowserCookies may be called from any thread (it reads the mirror). Everything
// else is GUI-thread only. The profile must outlive every Browser made with it.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

class QWebEngineProfile;
class QNetworkCookie;

namespace orvanta {
struct MarketState;
}

namespace orvanta::ui {

class BrowserProfile : public QObject {
  Q_OBJECT
 public:
  // `storagePath`: folder for cookies, local storage and cache; `name`: the profile's storage name.
  BrowserProfile(MarketState& market, const QString& storagePath, QObject* parent = nullptr,
                 const QString& name = QStringLiteral("orvanta"));
  ~BrowserProfile() override;

  [[nodiscard]] QWebEngineProfile* Profile() const { return profile_.get(); }
  [[nodiscard]] MarketState& Market() const { return market_; }

  // The folder under the user's data location where the program's browser keeps its data.
  [[nodiscard]] static QString DefaultStoragePath();

  // Process-wide user agent of the embedded browsers; true when it was applied.
  bool SetBrowserUserAgent(const QString& userAgent);

  // Asks the store for the cookies kept on disk from an earlier run (they reach the mirror as
  // the store reports them). Called when a Browser's first page has loaded.
  void LoadStoredCookies();

  // The cookies the browser holds for "http://" + host, as a cookie text (any thread).
  [[nodiscard]] std::string ReadBrowserCookies(const std::string& host) const;
  // Expires every cookie ReadBrowserCookies returns for the host, for the host and its root
  // domain. The mirror forgets them at once; the store deletes them asynchronously.
  void ExpireBrowserCookies(const std::string& host);

 signals:
  // The profile is being destroyed: a browser made with it by someone other than its owner must
  // go now (a page may not outlive its profile).
  void aboutToGo();

 private:
  void OnCookieAdded(const QNetworkCookie& cookie);
  void OnCookieRemoved(const QNetworkCookie& cookie);

  MarketState& market_;
  std::unique_ptr<QWebEngineProfile> profile_;
  bool storedCookiesLoaded_ = false;
};

}  // namespace orvanta::ui

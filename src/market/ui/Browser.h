// An embedded browser of the program (`互联网浏览器1`, `互联网浏览器2`): a QWebEngineView on the
// shared BrowserProfile whose pages carry the automation script (automation.js) in every frame,
// in an isolated script world that page scripts cannot reach.
//
// `Exec` runs one automation operation in the top frame or, relayed by the top frame's script, in
// a frame given by its path of frame indexes; the answer arrives through `done` (always later,
// never inside the call), or an empty QVariant when the document has no automation script, the
// frame is gone or does not answer within `kOperationTimeoutMs`.
//
// With `SetOfferCapture`, a form submission by POST to exactly the offer form's address whose
// data set carries "_widget_data_post_=true" is not sent: its body, encoded as the browser would
// have sent it, goes into the CapturedOfferPost and `offerPostCaptured` is emitted. Any other
// navigation proceeds.
//
// When the page's renderer process dies (crash, out of memory, killed), operations waiting for an
// answer are answered empty at once, `renderProcessLost` carries a text for the status bar, and
// the page is loaded again.
//
// GUI thread only. A browser destroyed before an operation answers never calls it back.
#pragma once

#include <QJsonArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWebEngineView>
#include <functional>
#include <map>
#include <string>

class QTimer;
class QWebChannel;

namespace orvanta {
class CapturedOfferPost;
}

namespace orvanta::ui {

class BrowserProfile;
class BrowserHost;

class Browser : public QWebEngineView {
  Q_OBJECT
 public:
  static constexpr int kOperationTimeoutMs = 3000;

  Browser(BrowserProfile& profile, const QString& objectName, QWidget* parent = nullptr);
  ~Browser() override;

  // Captures the offer form's submission into `sink` (which must outlive the browser). An empty
  // address turns the capture off. Applies to documents loaded afterwards.
  void SetOfferCapture(const std::string& offerFormAddress, CapturedOfferPost* sink);

  // Reports clicks in the top frame's document as `elementClicked` with the id of the clicked
  // element (or of its nearest ancestor that has one). Applies to documents loaded afterwards.
  void SetClickReports(bool on);

  // A top-level load is under way (the page's ReadyState is not "complete").
  [[nodiscard]] bool Loading() const { return loading_; }

  void Exec(const QList<int>& framePath, const QString& op, const QJsonArray& args,
            std::function<void(const QVariant&)> done);
  // Runs page code in the top frame's own world (as the page's scripts run); `done` gets the
  // completion value (empty when the code threw, or when no answer came within
  // kOperationTimeoutMs).
  void RunInPage(const QString& code, std::function<void(const QVariant&)> done);

  [[nodiscard]] BrowserProfile& ProfileOwner() const { return profile_; }

 signals:
  void offerPostCaptured();
  void renderProcessLost(const QString& statusText);
  void elementClicked(const QString& elementId);

 private:
  friend class BrowserHost;
  class Page;

  void InstallScripts();
  void OnNotify(const QString& kind, const QString& json);
  void Complete(qint64 id, const QVariant& value);
  void OnRendererGone();
  // Registers a callback answered by Complete(id), or empty after kOperationTimeoutMs.
  qint64 Track(std::function<void(const QVariant&)> done);

  BrowserProfile& profile_;
  Page* page_ = nullptr;
  QWebChannel* channel_ = nullptr;
  BrowserHost* host_ = nullptr;
  QString token_, replyToken_, submitEvent_;
  std::string offerFormAddress_;
  CapturedOfferPost* captureSink_ = nullptr;
  bool loading_ = false;
  bool reportClicks_ = false;
  qint64 nextId_ = 1;
  struct Pending {
    std::function<void(const QVariant&)> done;
    QTimer* timer = nullptr;
  };
  std::map<qint64, Pending> pending_;
  bool captureCancelExpected_ = false;
};

// Receives the automation script's messages over the web channel (isolated world only).
class BrowserHost : public QObject {
  Q_OBJECT
 public:
  explicit BrowserHost(Browser& browser) : QObject(&browser), browser_(browser) {}
  Q_INVOKABLE void notify(const QString& kind, const QString& json) {
    browser_.OnNotify(kind, json);
  }

 private:
  Browser& browser_;
};

}  // namespace orvanta::ui

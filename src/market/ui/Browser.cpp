/*
 * Runs operations in web pages through injected scripts and matches the answers to their
 * callbacks. A request is registered by Track under a fresh id and sent as JavaScript; its answer
 * comes back as the script's result or as a "reply" message through BrowserHost, and a timeout or
 * a dead renderer supplies an empty one. All these routes end in Complete, which lets the first
 * one win. Settings such as the capture address are written into the script source, so changing
 * one means installing the scripts again. A captured form submission also arms a one-shot flag
 * that Page checks on the next top-level navigation.
 */
#include "market/ui/Browser.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <vector>

#include "market/CapturedOfferPost.h"
#include "market/FormEncoding.h"
#include "market/ui/BrowserProfile.h"

// The script is compiled into this static library; its resources need registering by hand.
static void InitMarketResources() {
  // This macro declares an external function and so must be expanded outside any namespace, which
  // is why the wrapper sits at global scope.
  Q_INIT_RESOURCE(market);
}

namespace orvanta::ui {
namespace {

constexpr quint32 kWorld = QWebEngineScript::ApplicationWorld;

// Joins four 64-bit draws from the system generator in base 36. The parts are not padded, so the
// length varies from call to call.
QString RandomToken() {
  QString out;
  auto* rng = QRandomGenerator::system();
  for (int i = 0; i < 4; ++i) out += QString::number(rng->generate64(), 36);
  return out;
}

QString ReadResource(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// QJsonDocument holds only an array or an object, so a single value is wrapped in an array and the
// outer brackets are cut off again: the text ab becomes ["ab"] and then "ab", quoted and escaped
// for use as a JavaScript literal.
QString JsonText(const QJsonValue& v) {
  QJsonArray wrap{v};
  QByteArray text = QJsonDocument(wrap).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(text.mid(1, text.size() - 2));
}

}  // namespace

// Cancels what the automation script already captured should the navigation start anyway.
class Browser::Page : public QWebEnginePage {
 public:
  Page(QWebEngineProfile* profile, Browser& browser)
      : QWebEnginePage(profile, &browser), browser_(browser) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (!isMainFrame) return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // One-shot: the submission just captured must not leave should it start anyway; any other
    // top-level navigation ends the expectation.
    bool expected = browser_.captureCancelExpected_;
    browser_.captureCancelExpected_ = false;
    // Compared in fully encoded form, so offerFormAddress_ must be spelled the same way for the
    // match to succeed.
    if (expected && type == NavigationTypeFormSubmitted &&
        url.toString(QUrl::FullyEncoded).toStdString() == browser_.offerFormAddress_) {
      return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
  }

 private:
  Browser& browser_;
};

// The tokens and the event name must exist before InstallScripts, which copies them into the
// script source, and the channel is attached to the same script world in which the automation
// script runs.
Browser::Browser(BrowserProfile& profile, const QString& objectName, QWidget* parent)
    : QWebEngineView(parent), profile_(profile) {
  InitMarketResources();
  setObjectName(objectName);
  token_ = RandomToken();
  replyToken_ = RandomToken();
  submitEvent_ = QStringLiteral("orvanta-submit-") + RandomToken();
  page_ = new Page(profile.Profile(), *this);
  host_ = new BrowserHost(*this);
  channel_ = new QWebChannel(this);
  channel_->registerObject(QStringLiteral("orvantaHost"), host_);
  page_->setWebChannel(channel_, kWorld);
  setPage(page_);
  connect(page_, &QWebEnginePage::loadStarted, this, [this] { loading_ = true; });
  connect(page_, &QWebEnginePage::loadFinished, this, [this](bool) { loading_ = false; });
  InstallScripts();
  connect(page_, &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
            if (status != QWebEnginePage::NormalTerminationStatus) OnRendererGone();
          });
  // The store answers a request for its stored cookies only once the engine runs a page.
  connect(page_, &QWebEnginePage::loadFinished, this, [this] { profile_.LoadStoredCookies(); });
}

Browser::~Browser() {
  // Waiting callbacks are dropped without being called. With the map empty, an answer that turns
  // up while the page is torn down finds no entry.
  for (auto& [id, p] : pending_) delete p.timer;
  pending_.clear();
  // The page must go before the view (and long before the profile).
  delete page_;
}

// Without a sink the address is blanked as well, so the script is configured with an empty
// captureUrl and OnNotify ignores capture messages.
void Browser::SetOfferCapture(const std::string& offerFormAddress, CapturedOfferPost* sink) {
  offerFormAddress_ = sink ? offerFormAddress : std::string();
  captureSink_ = sink;
  InstallScripts();
}

void Browser::SetClickReports(bool on) {
  reportClicks_ = on;
  InstallScripts();
}

// Rebuilds the whole collection, because the settings are part of the source text. Clearing first
// prevents a second copy of either script from running in the same document.
void Browser::InstallScripts() {
  QWebEngineScriptCollection& scripts = page_->scripts();
  scripts.clear();

  QJsonObject config{{"token", token_},
                     {"replyToken", replyToken_},
                     {"submitEvent", submitEvent_},
                     {"captureUrl", QString::fromStdString(offerFormAddress_)},
                     {"reportClicks", reportClicks_}};
  QWebEngineScript automation;
  automation.setName(QStringLiteral("orvanta-automation"));
  automation.setWorldId(kWorld);
  automation.setInjectionPoint(QWebEngineScript::DocumentCreation);
  automation.setRunsOnSubFrames(true);
  // The order matters: the channel library comes first, then the ORVANTA settings, then the
  // automation code that runs with both already defined.
  automation.setSourceCode(ReadResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                           QStringLiteral("\nvar ORVANTA = ") + JsonText(config) +
                           QStringLiteral(";\n") +
                           ReadResource(QStringLiteral(":/market/automation.js")));
  scripts.insert(automation);

  // form.submit() called by page code fires no submit event: this page-world shim turns it into
  // a cancelable event that only the isolated script answers. It holds no data and no channel.
  QWebEngineScript shim;
  shim.setName(QStringLiteral("orvanta-submit-shim"));
  shim.setWorldId(QWebEngineScript::MainWorld);
  shim.setInjectionPoint(QWebEngineScript::DocumentCreation);
  shim.setRunsOnSubFrames(true);
  // dispatchEvent returns false once a listener cancels the event, and then the native submit is
  // skipped; with no cancellation the form is sent as usual. The native functions are saved in
  // locals at document creation, so page code that replaces them later does not change what the
  // shim calls.
  shim.setSourceCode(
      QStringLiteral("(function(){var n=%1,P=HTMLFormElement.prototype,s=P.submit,C=CustomEvent,"
                     "d=EventTarget.prototype.dispatchEvent;Object.defineProperty(P,'submit',"
                     "{configurable:true,writable:true,value:function submit(){"
                     "if(d.call(this,new C(n,{cancelable:true})))return s.call(this);}});})();")
          .arg(JsonText(submitEvent_)));
  scripts.insert(shim);
}

void Browser::Exec(const QList<int>& framePath, const QString& op, const QJsonArray& args,
                   std::function<void(const QVariant&)> done) {
  // Registered before the script is sent, so that an entry exists whichever way the answer comes.
  // The id travels as text, the form in which OnNotify parses it back.
  const qint64 id = Track(std::move(done));
  QJsonArray path;
  for (int i : framePath) path.append(i);
  QJsonObject request{{"id", QString::number(id)}, {"path", path}, {"op", op}, {"args", args}};
  QString code =
      QStringLiteral("typeof __orvanta==='function'?__orvanta(%1):null").arg(JsonText(request));
  QPointer<Browser> self(this);
  page_->runJavaScript(code, kWorld, [self, id](const QVariant& result) {
    if (!self) return;
    QVariantMap answer = result.toMap();
    if (answer.value(QStringLiteral("pending")).toBool()) return;  // the frame answers later
    // Queued, so that callers are never re-entered from inside their own call.
    QTimer::singleShot(0, self, [self, id, value = answer.value(QStringLiteral("value"))] {
      if (self) self->Complete(id, value);
    });
  });
}

void Browser::RunInPage(const QString& code, std::function<void(const QVariant&)> done) {
  // Tracked like an operation: the engine never calls back when the renderer dies meanwhile.
  const qint64 id = Track(std::move(done));
  QPointer<Browser> self(this);
  page_->runJavaScript(code, QWebEngineScript::MainWorld, [self, id](const QVariant& result) {
    if (!self) return;
    QTimer::singleShot(0, self, [self, id, result] {
      if (self) self->Complete(id, result);
    });
  });
}

// Ids only count up and are not reused, so a late answer to an operation that timed out cannot
// reach a newer callback.
qint64 Browser::Track(std::function<void(const QVariant&)> done) {
  qint64 id = nextId_++;
  auto* timer = new QTimer(this);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, this, [this, id] { Complete(id, QVariant()); });
  timer->start(kOperationTimeoutMs);
  pending_[id] = Pending{std::move(done), timer};
  return id;
}

void Browser::Complete(qint64 id, const QVariant& value) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  // The entry is moved out and erased before the callback runs, since the callback may start
  // further operations or destroy the browser. For the same reason no member is touched after the
  // call.
  Pending p = std::move(it->second);
  pending_.erase(it);
  p.timer->deleteLater();
  if (p.done) p.done(value);
}

void Browser::OnRendererGone() {
  // Nothing waiting on the dead page will ever get its answer: answer empty now, then bring the
  // page back. Both queued, so no caller is re-entered from inside the engine's signal.
  QPointer<Browser> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    // The ids are copied first because Complete erases from the map and callbacks may add to it.
    // Operations started by those callbacks are not in the copy and keep their own timeout.
    std::vector<qint64> ids;
    for (const auto& [id, p] : self->pending_) ids.push_back(id);
    for (qint64 id : ids) {
      if (self) self->Complete(id, QVariant());
    }
    if (!self) return;
    self->loading_ = false;
    emit self->renderProcessLost(QStringLiteral("浏览器页面进程意外终止，正在重新载入页面"));
    // A slot connected to the signal may have deleted the browser, hence one more check before the
    // reload.
    if (self) self->page_->triggerAction(QWebEnginePage::Reload);
  });
}

void Browser::OnNotify(const QString& kind, const QString& json) {
  QJsonObject message = QJsonDocument::fromJson(json.toUtf8()).object();
  if (kind == QLatin1String("reply")) {
    bool ok = false;
    qint64 id = message.value(QStringLiteral("id")).toString().toLongLong(&ok);
    if (ok) Complete(id, message.value(QStringLiteral("value")).toVariant());
  } else if (kind == QLatin1String("capture") && captureSink_) {
    std::vector<FormEntry> entries;
    for (const QJsonValue& e : message.value(QStringLiteral("entries")).toArray()) {
      QJsonArray pair = e.toArray();
      // A missing element of the pair reads as an undefined value and becomes an empty string.
      entries.emplace_back(pair.at(0).toString().toStdString(),
                           pair.at(1).toString().toStdString());
    }
    FormCharset charset =
        FormCharsetFromLabel(message.value(QStringLiteral("charset")).toString().toStdString());
    // The body is stored and the cancel flag set before the signal goes out, so a connected slot
    // already finds the captured post in the sink.
    captureSink_->Set(EncodeFormBody(entries, charset), charset);
    captureCancelExpected_ = true;
    emit offerPostCaptured();
  } else if (kind == QLatin1String("click") && reportClicks_) {
    emit elementClicked(message.value(QStringLiteral("id")).toString());
  }
}

}  // namespace orvanta::ui

#include "market/ui/BrowserOps.h"

#include <QJsonArray>
#include <QTimer>
#include <memory>

namespace orvanta::ui {
namespace {

// Calls `fn` on the next turn of the event loop (the operations never answer inside the call).
void Later(std::function<void()> fn) {
  QTimer::singleShot(0, [fn = std::move(fn)] { fn(); });
}

// The handle holds a QPointer, so a browser destroyed since the handle was made counts as empty
// here and the callback still gets its empty answer.
void Exec(const DocumentHandle& document, const QString& op, const QJsonArray& args,
          ValueDone done) {
  if (document.Empty()) {
    Later([done] {
      if (done) done(QVariant());
    });
    return;
  }
  document.browser->Exec(document.frames, op, args, std::move(done));
}

// A missing or null handle converts to an empty id, which makes the element Empty(); this is how a
// failed lookup is passed on.
ElementHandle ToElement(const DocumentHandle& document, const QVariant& handle) {
  return ElementHandle{document, handle.toString()};
}

void ElementOp(const ElementHandle& element, const QString& op, QJsonArray args, BoolDone done) {
  if (element.Empty()) {
    Later([done] {
      if (done) done(false);
    });
    return;
  }
  // The script expects the element id as first argument: setValue called with {value} is sent as
  // {id, value}.
  args.prepend(element.id);
  Exec(element.document, op, args, [done](const QVariant& v) {
    if (done) done(v.toBool());
  });
}

}  // namespace

void NavigateBrowser(Browser& browser, const QString& address) {
  browser.load(QUrl(address));
}

DocumentHandle BrowserDocument(Browser& browser) {
  // An empty address means that nothing has been loaded yet.
  if (browser.url().isEmpty()) return {};
  return DocumentHandle{&browser, {}};
}

QString CurrentAddress(const Browser& browser) {
  return browser.url().toString();
}

void WaitPageComplete(Browser& browser, std::function<void()> done) {
  if (!browser.Loading()) {
    Later(std::move(done));
    return;
  }
  // Whichever comes first: the end of the load or the bound.
  auto fired = std::make_shared<bool>(false);
  // Both the load signal and the timeout call this closure; the shared flag ensures that done runs
  // once.
  auto finish = [fired, done = std::move(done)] {
    if (*fired) return;
    *fired = true;
    if (done) done();
  };
  // The timer is a child of the browser and the context of both connections. If the browser is
  // destroyed first, they go with it and done is not called.
  auto* timer = new QTimer(&browser);
  timer->setSingleShot(true);
  // The connection is held by shared pointer because the lambda has to capture it before connect
  // has returned its value.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(&browser, &QWebEngineView::loadFinished, timer,
                                 [timer, finish, connection](bool) {
                                   QObject::disconnect(*connection);
                                   timer->deleteLater();
                                   finish();
                                 });
  QObject::connect(timer, &QTimer::timeout, timer, [timer, finish, connection] {
    QObject::disconnect(*connection);
    timer->deleteLater();
    finish();
  });
  timer->start(3000);
}

// A page that is not loading is ready without asking the script. During a load the probe decides,
// and no answer within the operation timeout counts as not ready.
void PageReady(Browser& browser, BoolDone done) {
  if (!browser.Loading()) {
    Later([done] {
      if (done) done(true);
    });
    return;
  }
  browser.Exec({}, QStringLiteral("probe"), {}, [done](const QVariant& v) {
    if (done) done(v.toMap().value(QStringLiteral("hasBody")).toBool());
  });
}

void FindInput(const DocumentHandle& document, const QString& typeFilter, const QString& identifier,
               int skip, std::function<void(const ElementHandle&, int)> done) {
  Exec(document, QStringLiteral("findInput"), {typeFilter, identifier, skip},
       [document, done](const QVariant& v) {
         if (!done) return;
         QVariantMap r = v.toMap();
         ElementHandle el = ToElement(document, r.value(QStringLiteral("handle")));
         // The count has a meaning only together with an element, so a failed lookup reports -1
         // whatever the script counted.
         done(el, el.Empty() ? -1 : r.value(QStringLiteral("counted")).toInt());
       });
}

void SetInputValue(const DocumentHandle& document, const QString& identifier, const QString& value,
                   int skip, BoolDone done) {
  Exec(document, QStringLiteral("setInputValue"), {identifier, value, skip},
       [done](const QVariant& v) {
         if (done) done(v.toBool());
       });
}

void FindLink(const DocumentHandle& document, const QString& identifier, int skip,
              ElementDone done) {
  Exec(document, QStringLiteral("findLink"), {identifier, skip},
       [document, done](const QVariant& v) {
         if (done) done(ToElement(document, v.toMap().value(QStringLiteral("handle"))));
       });
}

void ClickLink(const DocumentHandle& document, const QString& identifier, int skip,
               bool clearTarget, BoolDone done) {
  Exec(document, QStringLiteral("clickLink"), {identifier, skip, clearTarget},
       [done](const QVariant& v) {
         if (done) done(v.toBool());
       });
}

void ElementById(const DocumentHandle& document, const QString& id, ElementDone done) {
  Exec(document, QStringLiteral("byId"), {id}, [document, done](const QVariant& v) {
    if (done) done(ToElement(document, v));
  });
}

void ElementByTag(const DocumentHandle& document, const QString& tag, int index, ElementDone done) {
  Exec(document, QStringLiteral("tag"), {tag, index}, [document, done](const QVariant& v) {
    if (done) done(ToElement(document, v));
  });
}

void SetElementValue(const ElementHandle& element, const QString& value, BoolDone done) {
  ElementOp(element, QStringLiteral("setValue"), {value}, std::move(done));
}

void FocusElement(const ElementHandle& element, BoolDone done) {
  ElementOp(element, QStringLiteral("focus"), {}, std::move(done));
}

void ClickElement(const ElementHandle& element, BoolDone done) {
  ElementOp(element, QStringLiteral("click"), {}, std::move(done));
}

void ElementProperty(const ElementHandle& element, const QString& name, ValueDone done) {
  if (element.Empty()) {
    Later([done] {
      if (done) done(QVariant());
    });
    return;
  }
  // Calls Exec directly instead of ElementOp, which would reduce the value to a boolean.
  Exec(element.document, QStringLiteral("property"), {element.id, name}, std::move(done));
}

void ElementPicture(const ElementHandle& element, std::function<void(const QImage&)> done) {
  // A 1000 x 1000 PNG of noise stays well below this; anything longer is not a picture.
  constexpr qsizetype kMaxDataAddress = 8 * 1024 * 1024;
  static const QString kPrefix = QStringLiteral("data:image/png;base64,");
  auto decode = [done](const QVariant& v) {
    if (!done) return;
    const QString address = v.toString();
    QImage picture;
    if (address.startsWith(kPrefix) && address.size() <= kMaxDataAddress) {
      const auto bytes = QByteArray::fromBase64Encoding(address.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
      if (bytes) picture.loadFromData(*bytes, "PNG");
      if (picture.width() > 1000 || picture.height() > 1000) picture = QImage();
    }
    done(picture);
  };
  if (element.Empty()) {
    Later([decode] { decode(QVariant()); });
    return;
  }
  Exec(element.document, QStringLiteral("picture"), {element.id}, decode);
}

void IframeDocument(const ElementHandle& iframe,
                    std::function<void(bool, const DocumentHandle&)> done) {
  if (iframe.Empty()) {
    Later([done] {
      if (done) done(false, DocumentHandle{});
    });
    return;
  }
  Exec(iframe.document, QStringLiteral("frameIndex"), {iframe.id},
       [document = iframe.document, done](const QVariant& v) {
         if (!done) return;
         bool ok = false;
         int index = v.toInt(&ok);
         // An empty answer fails the conversion and a negative index means no such frame. The
         // document is checked again because the browser may have gone while the answer was under
         // way.
         if (!ok || index < 0 || document.Empty()) {
           done(false, DocumentHandle{});
           return;
         }
         DocumentHandle frame = document;
         // The path grows by one level: an iframe with index 0 inside the frame {2} gives {2, 0}.
         frame.frames.append(index);
         done(true, frame);
       });
}

void RunPageScript(const DocumentHandle& document, const QString& code, BoolDone done) {
  // The top frame runs the code directly in the page's world, while a subframe needs the script's
  // relay. On the direct path true means only that the call ended: a script that threw or timed
  // out reports true as well.
  if (!document.Empty() && document.frames.isEmpty()) {
    document.browser->RunInPage(code, [done](const QVariant&) {
      if (done) done(true);
    });
    return;
  }
  Exec(document, QStringLiteral("run"), {code}, [done](const QVariant& v) {
    if (done) done(v.toBool());
  });
}

void EvalPageScript(const DocumentHandle& document, const QString& expression, ValueDone done) {
  // An empty document falls through to Exec, which supplies the empty answer later.
  if (!document.Empty() && document.frames.isEmpty()) {
    document.browser->RunInPage(expression, std::move(done));
    return;
  }
  Exec(document, QStringLiteral("evaluate"), {expression}, std::move(done));
}

void SetOfferEditorHtml(Browser& browser, const QString& html, BoolDone done) {
  // With nothing loaded BrowserDocument is empty and done gets false. The text goes as a JSON
  // argument, so it needs no escaping here.
  Exec(BrowserDocument(browser), QStringLiteral("setEditorHtml"), {html},
       [done](const QVariant& v) {
         if (done) done(v.toBool());
       });
}

void ReadOfferEditorHtml(Browser& browser, ValueDone done) {
  Exec(BrowserDocument(browser), QStringLiteral("editorHtml"), {}, std::move(done));
}

}  // namespace orvanta::ui

// The browser operations with which the program drives its embedded browsers: loading an address,
// the document of the top frame or of a frame (also of another site), waiting for a page, finding
// and filling form fields, clicking links, running page script and reading a value back, and the
// offer editor's text.
//
// Every operation is asynchronous: its answer arrives through the callback, always later, never
// inside the call (flows of several steps chain the callbacks; nothing spins an event loop). An
// empty document or element makes every operation a no-op that finds nothing: the callback gets
// an empty element, false, the count -1 or an empty value. Callbacks may be empty.
//
// Lookup rules:
// - FindInput walks the body's input elements in document order. An input whose type does not
//   occur inside `typeFilter` ("text|password|file") is passed over. Every other one is counted;
//   it is the result when its name, id or title equals the identifier (after `skip` such matches
//   have been passed over), or when the identifier read as a number equals the count so far.
//   Found: the element and that count; not found: an empty element and -1.
// - FindLink is the same over the body's links with no type filter; an identifier matches a link's
//   href, id, title, visible text or class name.
//
// GUI thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

#include "market/ui/Browser.h"

namespace orvanta::ui {

// A browser's document: the top frame (empty path) or a frame reached by frame indexes.
struct DocumentHandle {
  QPointer<Browser> browser;
  QList<int> frames;
  [[nodiscard]] bool Empty() const { return browser.isNull(); }
};

// An element of a document, remembered by the document's automation script.
struct ElementHandle {
  DocumentHandle document;
  QString id;
  [[nodiscard]] bool Empty() const { return id.isEmpty() || document.Empty(); }
};

using BoolDone = std::function<void(bool)>;
using ElementDone = std::function<void(const ElementHandle&)>;
using ValueDone = std::function<void(const QVariant&)>;

// Loads the address.
void NavigateBrowser(Browser& browser, const QString& address);
// The top-level document; empty while none is loaded.
[[nodiscard]] DocumentHandle BrowserDocument(Browser& browser);
// The address of the page shown.
[[nodiscard]] QString CurrentAddress(const Browser& browser);
// Calls `done` when the page has completed loading, or after about 3 s whether or not it did.
void WaitPageComplete(Browser& browser, std::function<void()> done);
// The page-ready test: not ready while the page is loading *and* has no document body yet.
void PageReady(Browser& browser, BoolDone done);

void FindInput(const DocumentHandle& document, const QString& typeFilter, const QString& identifier,
               int skip, std::function<void(const ElementHandle&, int counted)> done);
// FindInput with "text|password|file", then sets the element's value; `done` gets whether an
// input was found.
void SetInputValue(const DocumentHandle& document, const QString& identifier, const QString& value,
                   int skip = 0, BoolDone done = {});
void FindLink(const DocumentHandle& document, const QString& identifier, int skip,
              ElementDone done);
// FindLink; with `clearTarget` the link's target is emptied first (it opens in the same
// browser); then the link is clicked. `done` gets whether a link was found and clicked.
void ClickLink(const DocumentHandle& document, const QString& identifier, int skip = 0,
               bool clearTarget = false, BoolDone done = {});

// document.getElementById.
void ElementById(const DocumentHandle& document, const QString& id, ElementDone done);
// The index-th element with the tag name inside the body (0-based).
void ElementByTag(const DocumentHandle& document, const QString& tag, int index, ElementDone done);
void SetElementValue(const ElementHandle& element, const QString& value, BoolDone done = {});
void FocusElement(const ElementHandle& element, BoolDone done = {});
void ClickElement(const ElementHandle& element, BoolDone done = {});
// A plain property of the element ("value", "checked", ...); empty for objects.
void ElementProperty(const ElementHandle& element, const QString& name, ValueDone done);
// The picture an <img> (waiting for it to finish loading) or a <canvas> element shows, decoded;
// a null image when there is none, it is larger than 1000 px a side, or it belongs to another
// site than its document.
void ElementPicture(const ElementHandle& element, std::function<void(const QImage&)> done);

// The document inside an iframe element, also when the frame shows another site; `done` gets
// false and an empty handle when the element is not a frame of that document.
void IframeDocument(const ElementHandle& iframe,
                    std::function<void(bool, const DocumentHandle&)> done);

// Runs code in the document's own script world, as the page's scripts run.
void RunPageScript(const DocumentHandle& document, const QString& code, BoolDone done = {});
// Evaluates a JavaScript expression in the document's own world; `done` gets its value (empty
// when it throws, or when the document is empty).
void EvalPageScript(const DocumentHandle& document, const QString& expression, ValueDone done);

// Puts the text as HTML into the offer form's editor (the body of the document in the frame
// "offer-content_ifr") of the browser's page. The text travels as data: quotes, backslashes,
// line breaks and "</script>" land as written and nothing of it runs as script. Choosing and
// expanding the description is the caller's work.
void SetOfferEditorHtml(Browser& browser, const QString& html, BoolDone done = {});
// The offer form's editor text as HTML (what SetOfferEditorHtml puts there); `done` gets an empty
// value when the page has no such editor.
void ReadOfferEditorHtml(Browser& browser, ValueDone done);

}  // namespace orvanta::ui

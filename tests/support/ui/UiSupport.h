// Helpers for the window tests (tests/ui, tests/e2e): finding a control by its documented name,
// the shown main window, and a catcher for the addresses handed to the system's browser.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace orvanta::ui {
class MainWindow;
}

namespace orvanta::testing {

// The control named `name` (its documented objectName) under `root`; a missing control ends the
// test at once, so callers never dereference a null.
template <class W>
W* RequireChild(const QObject& root, const char* name) {
  W* w = root.findChild<W*>(QString::fromUtf8(name));
  if (!w) qFatal("missing control %s", name);
  return w;
}

// The program's main window once it is shown; null before.
[[nodiscard]] ui::MainWindow* ShownMainWindow();

// Receives the addresses that QDesktopServices would open in the browser:
// QDesktopServices::setUrlHandler(scheme, &catcher, "open").
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

}  // namespace orvanta::testing

// Opening an address in the seller's web browser. Without a browser to take it (none installed,
// none set as the default) the seller is told so and gets the address on the clipboard to open
// by hand; the program goes on as before.
//
// GUI thread only.
#pragma once

#include <QString>

class QUrl;
class QWidget;

namespace orvanta::ui {

// Opens `url` with the system's handler for addresses; when that fails, ReportNoWebBrowser.
// `what` names the page for the message ("网页编辑器"). True when a browser took the address.
bool OpenInWebBrowser(QWidget* parent, const QString& what, const QUrl& url);

// Puts the address on the clipboard and says in a message box (Dialogs.h) that `what` could not
// be opened; `lead` (ending in a line break) goes first.
void ReportNoWebBrowser(QWidget* parent, const QString& what, const QUrl& url,
                        const QString& lead = QString());

// The text of that message.
[[nodiscard]] QString NoWebBrowserText(const QString& what, const QUrl& url);

}  // namespace orvanta::ui

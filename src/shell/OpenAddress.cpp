/*
 * Hands an address to the system's handler and, when that refuses it, copies the address to the
 * clipboard and shows a message containing it.
 */
#include "shell/OpenAddress.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "shell/Dialogs.h"

namespace orvanta::ui {

bool OpenInWebBrowser(QWidget* parent, const QString& what, const QUrl& url) {
  // True means only that the system accepted the request, not that the page loaded.
  if (QDesktopServices::openUrl(url)) return true;
  ReportNoWebBrowser(parent, what, url);
  return false;
}

void ReportNoWebBrowser(QWidget* parent, const QString& what, const QUrl& url,
                        const QString& lead) {
  // Encoded as sent: a search keyword's GBK bytes must reach the browser as they are.
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(url.toString(QUrl::FullyEncoded));
  // Shown after the copy, because the text says the address is already on the clipboard.
  ShowMessage(parent, QStringLiteral("提示："), lead + NoWebBrowserText(what, url));
}

QString NoWebBrowserText(const QString& what, const QUrl& url) {
  return QStringLiteral("无法打开") + what +
         QStringLiteral(
             "：没有找到可用的网页浏览器。\n地址已复制到剪贴板，可粘贴到浏览器中打开：\n") +
         url.toString(QUrl::FullyEncoded);
}

}  // namespace orvanta::ui

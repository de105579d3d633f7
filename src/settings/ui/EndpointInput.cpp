#include "settings/ui/EndpointInput.h"

#include <QUrl>
#include <algorithm>

namespace orvanta::ui {
namespace {

bool IsAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool HasBlank(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

}  // namespace

EndpointInput ReadEndpointInput(const QString& typed, bool address) {
  const QString trimmed = typed.trimmed();
  // Blanks and plain ASCII are for the core's rules to judge, with their own reasons.
  if (IsAscii(trimmed) || HasBlank(trimmed)) return {trimmed, false, {}};
  if (address) {
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
      return {trimmed, false, {}};
    const QString encoded = QString::fromLatin1(url.toEncoded());
    return {encoded, encoded != trimmed, {}};
  }
  // The port stays as typed (a full-width colon from an input method read as ":"); only the
  // name is converted.
  const QString text = QString(trimmed).replace(QChar(0xFF1A), QLatin1Char(':'));
  QString name = text;
  QString port;
  const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon >= 0 && !text.startsWith(QLatin1Char('['))) {
    name = text.left(colon);
    port = text.mid(colon);
  }
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('@')) ||
      name.contains(QLatin1Char(':')))
    return {text, false, {}};
  const QByteArray ace = QUrl::toAce(name);
  if (ace.isEmpty()) return {text, false, QStringLiteral("无法转换为国际化域名（xn--）形式")};
  const QString saved = QString::fromLatin1(ace) + port;
  return {saved, saved != trimmed, {}};
}

}  // namespace orvanta::ui

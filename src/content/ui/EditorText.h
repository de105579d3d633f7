// Conversions between the core's stored texts (UTF-8, CR LF line breaks) and the text of Qt's
// edit boxes (UTF-16, LF). Pure functions, any thread.
#pragma once

#include <QString>
#include <string>

namespace orvanta::ui {

inline QString ToEditorText(const std::string& stored) {
  QString s = QString::fromStdString(stored);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return s;
}

inline std::string FromEditorText(QString shown) {
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QChar('\n'), QStringLiteral("\r\n"));
  return shown.toStdString();
}

}  // namespace orvanta::ui

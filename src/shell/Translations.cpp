#include "shell/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orvanta::ui {

bool InstallChineseTranslations(QCoreApplication& app) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  // Dates, numbers and the file dialog's texts follow the default locale.
  QLocale::setDefault(chinese);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool all = true;
  for (const char* catalogue : {"qt", "qtwebengine"}) {
    // Parented to the application: the catalogues live as long as the texts they serve.
    auto* translator = new QTranslator(&app);
    if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator)) {
      continue;
    }
    delete translator;
    all = false;
  }
  return all;
}

}  // namespace orvanta::ui

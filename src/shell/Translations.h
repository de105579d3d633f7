// Qt's own texts (the buttons of message boxes, file dialogs, the edit boxes' and the browser's
// context menus) in Chinese: a seller reads no English anywhere in the program.
//
// GUI thread, once, before the first window is built.
#pragma once

class QCoreApplication;

namespace orvanta::ui {

// Loads Qt's zh_CN catalogues (qtbase through the "qt" meta catalogue, and the browser's) from
// Qt's translation folder, installs them on `app` and makes Chinese the default locale. Returns
// false when the catalogues are missing: the program still runs, with Qt's English texts.
bool InstallChineseTranslations(QCoreApplication& app);

}  // namespace orvanta::ui

#include "support/ui/UiSupport.h"

#include <QApplication>
#include <QWidget>

#include "shell/MainWindow.h"

namespace orvanta::testing {

ui::MainWindow* ShownMainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<ui::MainWindow*>(w); m && m->isVisible()) return m;
  return nullptr;
}

}  // namespace orvanta::testing

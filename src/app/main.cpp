// Orvanta entry: creates the process-wide state, opens the configuration database, applies the
// skin, and runs the start-up sequence. `--demo` starts the demo marketplace in-process and points
// every endpoint at it.
#include <QApplication>

#include "app/Application.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return orvanta::ui::RunApplication(app);
}

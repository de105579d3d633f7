// Builds the process-wide state from the command line and the files beside the program, applies
// the skin and runs the start-up sequence until the main window is gone. Returns the exit code (0).
#pragma once

class QApplication;

namespace orvanta::ui {

int RunApplication(QApplication& app);

}  // namespace orvanta::ui

// Builds the process-wide state from the command line and the files beside the program, applies
// the skin and runs the start-up sequence until the main window is gone. Returns the exit code (0).
#pragma once

#include <string>

class QApplication;

namespace orvanta::ui {

// `programDirectory`: the folder of dat.db and Config.ini; empty means the executable's own
// (tests that run the whole program give a folder of copies).
int RunApplication(QApplication& app, const std::string& programDirectory = {});

// The program's skin (its style sheet) on every window of `app`; benchmarks that measure the
// windows as the seller sees them apply it too.
void ApplySkin(QApplication& app);

}  // namespace orvanta::ui

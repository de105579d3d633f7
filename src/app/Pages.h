// Fills the seven pages of the main window with the subsystems' widgets. Each page has one
// function here that places its subsystem panels; the panels themselves live in
// src/<subsystem>/ui/. GUI thread only.
#pragma once

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class MainWindow;

void PopulatePages(MainWindow& window, AppState& state);

}  // namespace orvanta::ui

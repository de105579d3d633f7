// Fills the seven pages of the main window with the subsystems' panels and wires them: each panel
// gets the references it needs (the Shell, another panel, or a small interface of one) here, where
// all of them exist, so no panel looks another one up. The panels themselves live in
// src/<subsystem>/ui/. GUI thread only.
#pragma once

#include <memory>

#include "market/ui/MarketUi.h"

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class ConfigUi;
class LiveCheckRun;
class MainWindow;
class MarketUi;
class PublishRun;

// The window's parts that are not pages, for the start-up and for tests. They are children of the
// main window and live as long as it does.
struct WindowParts {
  MarketUi* market = nullptr;
  ConfigUi* config = nullptr;
  PublishRun* run = nullptr;
  // The journal's live check (核对上线); null when the state has no journal store.
  LiveCheckRun* liveCheck = nullptr;
};

// The marketplace access's view of the program, for a MarketUi built on `state`'s session.
[[nodiscard]] MarketUiSetup MarketUiSetupFor(AppState& state);

// `market`: a MarketUi built beforehand on `window` (tests give its browsers a profile folder of
// their own); null: one is built here.
WindowParts PopulatePages(MainWindow& window, AppState& state, MarketUi* market = nullptr);

// The same work in steps, for a start-up whose GUI thread must keep answering: StartBrowserEngine
// first (the marketplace access; its browser profile starts the browser engine, one call that
// cannot be split), then BuildNext until it returns false, one page or the wiring per call, each
// a few tens of milliseconds at most.
class PageSteps {
 public:
  PageSteps(MainWindow& window, AppState& state, MarketUi* market = nullptr);
  ~PageSteps();
  PageSteps(const PageSteps&) = delete;
  PageSteps& operator=(const PageSteps&) = delete;

  void StartBrowserEngine();
  // Builds the next part; false once every part stands (Parts() is complete then).
  bool BuildNext();
  [[nodiscard]] const WindowParts& Parts() const { return parts_; }

 private:
  struct Panels;  // what the pages built so far hand to the ones after them

  MainWindow& window_;
  AppState& state_;
  WindowParts parts_;
  std::unique_ptr<Panels> panels_;
  int next_ = 0;
};

}  // namespace orvanta::ui

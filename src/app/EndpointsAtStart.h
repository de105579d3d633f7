// The endpoints of a run, settled once at start: the built-in defaults (the demo's hosts in demo
// mode), the endpoints file over them, the command line over that. The sources are recorded in
// AppState::endpointSettings, so the settings window edits the same file and shows what the
// command line holds.
//
// The demo keeps its own file in its own folder (written with the demo's hosts on its first start,
// so the window has them to show), never the real `endpoints.ini` beside the program; its hosts
// reach the in-process demo marketplace once ConnectToDemoMarket has pointed every connection at
// it.
//
// GUI thread, before the windows are built.
#pragma once

#include <string>
#include <vector>

#include "platform/Endpoints.h"

namespace orvanta {
struct AppState;
namespace demo {
class DemoMarket;
}
}  // namespace orvanta

namespace orvanta::ui {

// Sets state.endpoints and state.endpointSettings from `args` (the program's arguments).
void LoadEndpointsAtStart(AppState& state, const std::vector<std::string>& args);

// The demo's hosts: the real marketplace's names (the demo answers them, so cookies per domain
// behave as on the real site), the demo portal, and an update address that any connection to the
// demo answers whatever its port.
[[nodiscard]] Endpoints DemoDefaultEndpoints();

// Every connection of the run goes to `market`; the online editor, which the seller's own browser
// opens, by the demo's loopback address.
void ConnectToDemoMarket(AppState& state, const demo::DemoMarket& market);

}  // namespace orvanta::ui

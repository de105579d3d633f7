// Tool endpoints of the demo: albums, portal member script, ping, search, update information and
// the record page.
#include <httplib.h>

#include "demo_market/DemoState.h"
#include "demo_market/DemoText.h"

namespace orvanta::demo {

namespace {

void RecordPage(State& state, const Call&, httplib::Response& res) {
  res.set_header("Cache-Control", "no-store");
  res.set_content(BuildRecordJson(state), "application/json; charset=utf-8");
}

void UpdateJson(State& state, const Call&, httplib::Response& res) {
  UpdateInfo info;
  {
    std::lock_guard lock(state.mu);
    info = state.update;
  }
  std::string url = info.url.empty()
                        ? "http://127.0.0.1:" + std::to_string(state.port) + "/orvanta/download.htm"
                        : info.url;
  res.set_content("{\"version\":" + JsonQuote(info.version) +
                      ",\"notes\":" + JsonQuote(info.notes) + ",\"url\":" + JsonQuote(url) +
                      ",\"forced\":" + (info.forced ? "true" : "false") + "}",
                  "application/json; charset=utf-8");
}

}  // namespace

void SeedAlbums(State& state) {
  state.albums.push_back(Album{"1001", "产品主图", 150});
  state.albums.push_back(Album{"1002", "细节图", 12});
}

void AddToolRoutes(std::vector<Route>& routes) {
  routes.push_back({Site::Demo, "GET", kRecordPath, RecordPage});
  routes.push_back({Site::Demo, "GET", kUpdateInfoPath, UpdateJson});
}

}  // namespace orvanta::demo

// Points the embedded browser's host names at a running demo marketplace (Chromium host-resolver
// rules), so the browser reaches the same addresses as the HTTP client. Must run before the first
// browser profile starts the engine; the rules are appended to QTWEBENGINE_CHROMIUM_FLAGS, keeping
// flags already set there. GUI thread, before any QWebEngineProfile exists.
#pragma once

namespace orvanta::demo {
class DemoMarket;
}

namespace orvanta::ui {

void MapBrowserHostsToDemoMarket(const demo::DemoMarket& market);

}  // namespace orvanta::ui

// Where `orvanta --demo` keeps what it must never share with a real run: its per-user folder,
// inside it its browser profile, and its keyring service. The shell holds them because both the
// start-up and the marketplace's browser profile and login need them.
//
// GUI thread only (QStandardPaths needs the application object).
#pragma once

#include <QString>
#include <string>

namespace orvanta::ui {

// Keyring service of the demo account's password (the real one is "Orvanta").
inline constexpr char kDemoKeyringService[] = "Orvanta-demo";

// The per-user demo folder: the user's application data folder + "/demo".
[[nodiscard]] QString DemoDirectory();

// The folder of the demo's browser profile.
[[nodiscard]] QString DemoBrowserStoragePath(const std::string& demoDirectory);

}  // namespace orvanta::ui

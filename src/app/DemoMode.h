// `orvanta --demo` keeps to itself. The demo maps the marketplace's real host names to the
// in-process demo marketplace, so anything it shared with a real run would mix demo and real
// data: it has its own configuration database (a copy of the shipped dat.db), its own browser
// profile and its own keyring service, all in one per-user demo folder, and its window says that
// it is the demo. Deleting the demo folder resets the demo.
//
// GUI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "shell/DemoFolders.h"

namespace orvanta {
struct AppState;
namespace demo {
class DemoMarket;
}
}  // namespace orvanta

namespace orvanta::ui {

class MainWindow;

// Appended to the main window's caption in demo mode.
inline constexpr char kDemoCaptionMark[] = "（演示模式）";

// Sets state.demoDirectory and makes sure the demo's own dat.db exists there (copied from the
// one beside the program on the first demo start). Returns the folder whose dat.db the demo
// opens: always the demo folder, also when the copy failed (the demo then starts with an empty,
// unsaved configuration rather than touch the real database); `problem` then says why.
[[nodiscard]] std::string PrepareDemoData(AppState& state, QString& problem);

// `--demo-update` makes the demo marketplace announce a newer version than the installed one,
// so the update prompt can be tried; `--demo-update=forced` announces a forced update.
void AnnounceDemoUpdate(demo::DemoMarket& market, const QStringList& args,
                        const std::string& programDirectory);
// `--demo-login-ends-after=N` ends every demo marketplace login right after its N-th accepted
// offer; `--demo-verify-after=N` answers the offer after N accepted ones with the marketplace's
// slider verification page (once; `--demo-verify-times=K` for K submissions in a row). So a
// seller trying the demo sees a run pause and tell them.
void ApplyDemoMarketSwitches(demo::DemoMarket& market, const QStringList& args);
// The version after `current`: its last number counted up ("1.0.0" -> "1.0.1"), or ".1" added.
[[nodiscard]] QString NextVersion(const QString& current);

// Marks the window as the demo: caption, and `演示模式_标签` in the status bar; shows `problem`
// in the status bar when it is not empty.
void MarkDemoWindow(MainWindow& window, const QString& problem);

}  // namespace orvanta::ui

// Ends the program cleanly on SIGTERM and SIGINT (a session logout, a service manager, Ctrl+C in a
// terminal): the event loop quits, workers are stopped and joined, and the exit code is 0. The
// configuration is not saved: a signal cannot answer "是否保存配置信息？". GUI thread; call once.
#pragma once

namespace orvanta::ui {

void QuitOnTerminationSignals();

// True once a termination signal has been taken in. Its QCoreApplication::exit is lost when it is
// taken in before the main event loop runs (the first show of a window processes events), so
// the caller checks this before starting that loop.
[[nodiscard]] bool TerminationRequested();

}  // namespace orvanta::ui

// The one "post to the UI thread" hook. Core callbacks and workers reach widgets only through it.
// Thread-safe: callable from any thread. On the GUI thread the function runs at once; from any
// other thread it is queued to the GUI thread's event loop (and dropped if the application has
// already gone away).
#pragma once

#include <functional>

class QObject;

namespace orvanta::ui {

void PostToUi(std::function<void()> fn);
// The same, bound to `context`: the call is dropped when `context` is destroyed before it runs.
void PostToUi(QObject* context, std::function<void()> fn);

// True when called on the GUI thread.
[[nodiscard]] bool OnUiThread();

}  // namespace orvanta::ui

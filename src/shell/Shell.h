// What a panel may ask of the main window: status texts, the lock taken during loads and saves
// with its saving label, switching pages, and a parent for its dialogs. Panels hold a Shell&, never
// the window itself, so a panel can be built and tested without the rest of the window's wiring
// (close rules, hooks of the start-up), and the window's frame can change without touching them.
//
// Thread-safety: the status texts, the lock and the saving label may be used from any thread (they
// reach the widgets through PostToUi); ShowPage, AddBeforePageSwitchHook and Frame on the GUI
// thread only.
#pragma once

#include <chrono>
#include <functional>

class QString;
class QWidget;

namespace orvanta::ui {

// The seven pages of `选择夹1`, in the header's order.
enum class Page { k发布信息, k标题设置, k内容管理, k图片设置, k段落设置, k参数设置, k排名优化 };
inline constexpr int kPageCount = 7;

class Shell {
 public:
  // Each publication ends within its request time-outs; the bound only guards against a worker
  // that never ends, which must keep neither a save nor the end of the program waiting forever.
  static constexpr std::chrono::seconds kPublicationWaitLimit{60};

  // Status bar: the message part, the logged-in user part and the configuration part.
  virtual void ShowStatus(const QString& text) = 0;
  virtual void SetUserStatus(const QString& text) = 0;
  virtual void SetConfigStatus(const QString& text) = 0;
  // A desktop notification (the tray icon's message). False where there is no notification
  // area: the caller's status text is then all the seller sees. GUI thread.
  virtual bool NotifyDesktop(const QString& /*title*/, const QString& /*text*/) { return false; }

  // Disables the header, the pages and the run buttons; with `showSavingLabel` the saving label
  // stands in front of the title list.
  virtual void LockMainWindow(bool showSavingLabel) = 0;
  virtual void UnlockMainWindow() = 0;
  // The saving label's dots cycle once a second until EndSavingAnimation, which leaves `caption`.
  virtual void StartSavingAnimation() = 0;
  virtual void EndSavingAnimation(const QString& caption) = 0;

  // Shows `page` as a click on its header object does (the before-switch hooks run first).
  virtual void ShowPage(Page page) = 0;
  // Runs before the header leaves a page, with the page being left (the content page stores its
  // editor's text then).
  virtual void AddBeforePageSwitchHook(std::function<void(Page from)> hook) = 0;

  // The main window's widget: the parent of dialogs and floating hints, and the owner of the
  // window's parts that are not widgets.
  [[nodiscard]] virtual QWidget& Frame() = 0;

 protected:
  Shell() = default;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  ~Shell() = default;
};

}  // namespace orvanta::ui

// `UpdateWindow` ("更新提示", 522 × 296): the installed and the latest version, the release notes,
// and the choice between updating now and later.
//
// "立即更新" hands over to the update and ends the program: the updater program beside the
// program when it is there and starts, otherwise the download address in the system browser
// (only an http or https address is ever opened). When neither takes the update over (no
// updater, no browser, no valid address) the window says so and the program keeps running.
// "稍后更新" closes the window and start-up goes on. A forced update offers no "later": the button
// reads "请立即更新" and is disabled, and closing the window in any way ends the program.
//
// GUI thread only.
#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

#include "platform/UpdateInfo.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orvanta::ui {

// The outside effects of the hand-off; tests replace them (a test never ends itself).
struct UpdateActions {
  // Each returns whether it took the update over.
  std::function<bool(const QUrl&)> openUrl;          // default: the system browser
  std::function<bool(const QString&)> startProgram;  // default: started detached
  std::function<void()> quit;                        // default: ends the event loop (code 0)
  // The updater program; empty: none.
  QString updaterPath;
};
// Fills the empty hooks of `actions` with the real ones.
[[nodiscard]] UpdateActions WithDefaultActions(UpdateActions actions);

class UpdateWindow : public QWidget {
  Q_OBJECT
 public:
  UpdateWindow(const UpdateInfo& info, const QString& currentVersion, UpdateActions actions,
               QWidget* parent = nullptr);

 signals:
  // The window has closed; `programEnds` when the program is ending (update handed over, or a
  // forced update closed), otherwise start-up goes on.
  void closedWith(bool programEnds);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void UpdateNow();
  [[nodiscard]] bool UpdaterPresent() const;

  UpdateInfo info_;
  UpdateActions actions_;
  bool ending_ = false;
  bool reported_ = false;
};

}  // namespace orvanta::ui

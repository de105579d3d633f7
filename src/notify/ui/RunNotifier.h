// Tells the seller when a run changes state (paused, cool-down over, ended): a desktop
// notification through the shell's tray icon (where there is none, the status bar that the run
// already wrote is all), and the outside channels of 设置 → 通知 (see ChannelSender), sent on a
// worker thread of its own so a slow or dead service never holds the run.
//
// One RunNotifier per main window, built where the pages are wired and handed to the run.
// GUI thread only; the senders' ends come back through PostToUi.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "notify/NoticeSender.h"
#include "notify/RunNotice.h"
#include "shell/WorkerThreads.h"

namespace orvanta {
class LoginState;
}

namespace orvanta::ui {

class NotifySettingsStore;
class Shell;

class RunNotifier final : public QObject {
  Q_OBJECT
 public:
  // A notice names the configuration (`configurationName`, read when it is composed) and the
  // account of `login`; the robots' connections verify against `caFile` (empty: the system's).
  // `login` must outlive the notifier.
  RunNotifier(Shell& shell, const LoginState& login, std::function<std::string()> configurationName,
              std::string caFile);
  ~RunNotifier() override;

  // `status` is the text the status bar shows for the change.
  void Notify(NoticeKind kind, const std::string& status);

  // The notice as it would go out now (for tests and the test message).
  [[nodiscard]] RunNotice Compose(NoticeKind kind, const std::string& status) const;

  // Where the channels come from (unset: the desktop only). Must outlive the notifier.
  void SetSettings(const NotifySettingsStore* settings) { settings_ = settings; }
  // Sends `notice` to `channels` on a worker; `done` gets every channel's outcome on the GUI
  // thread (dropped when the notifier goes first).
  void SendToChannels(const NoticeChannels& channels, const RunNotice& notice,
                      std::function<void(std::vector<ChannelOutcome>)> done);
  // Each attempt's time-out (tests shorten it; default kNoticeTimeoutSeconds).
  void SetTimeoutSeconds(int seconds) { timeoutSeconds_ = seconds; }

 signals:
  // Every notice composed, before it goes out (tests listen here).
  void noticeSent(const QString& title, const QString& text);
  // A notice's channels have all answered; `failure` empty when every one took it.
  void channelsDone(const QString& failure);
  // One channel of a run's notice could not take it (before channelsDone): its name, problem
  // (never its address) and attempts, with the configuration and account the notice was about.
  void channelFailed(const QString& channel, const QString& problem, int attempts,
                     const QString& configuration, const QString& account);

 private:
  Shell& shell_;
  const LoginState& login_;
  std::function<std::string()> configurationName_;
  std::string caFile_;
  const NotifySettingsStore* settings_ = nullptr;
  int timeoutSeconds_ = kNoticeTimeoutSeconds;
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui

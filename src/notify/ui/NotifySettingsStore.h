// The notification and cool-down settings of the running program (NotifySettings), kept in the
// keyring through the PasswordVault the login window uses, under kNotifySettingsKey. Load reads
// them once at start; until it has answered (or without a keyring) the defaults apply.
//
// GUI thread only; the vault answers asynchronously.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "notify/NotifySettings.h"

namespace orvanta::ui {

class PasswordVault;

inline constexpr char kNotifySettingsKey[] = "orvanta-notify-settings";

class NotifySettingsStore final : public QObject {
  Q_OBJECT
 public:
  // `vault` gives the keyring each time it is used (the login window's, which tests replace).
  NotifySettingsStore(std::function<std::shared_ptr<PasswordVault>()> vault, QObject* parent);

  void Load();
  [[nodiscard]] const NotifySettings& Current() const { return current_; }
  // Keeps `settings` for this run of the program at once and writes them to the keyring;
  // `done(ok)` false: no keyring, nothing remembered for the next start.
  void Save(const NotifySettings& settings, std::function<void(bool ok)> done);

 signals:
  void loaded();

 private:
  std::function<std::shared_ptr<PasswordVault>()> vault_;
  NotifySettings current_;
};

}  // namespace orvanta::ui

// What 设置 → 发布 and 设置 → 通知 hold: the first cool-down after a verification, whether a
// desktop notification is shown, and the outside channels with their secrets.
//
// The webhook addresses carry the robots' keys, the signing secrets and the SMTP password are
// secrets: the whole set is kept as one entry of the OS keyring (never dat.db, never a file,
// never a log). Without a keyring nothing of it is remembered and the defaults apply.
//
// Pure functions on values; thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "notify/NoticeSender.h"

namespace orvanta {

// The longest cool-down after the marketplace's verification (the run's back-off stops there).
inline constexpr int kMaxCoolDownMinutes = 6 * 60;

struct NotifySettings {
  int coolDownMinutes = 30;  // 1 .. kMaxCoolDownMinutes
  bool desktop = true;
  std::string wecomWebhook;
  std::string dingWebhook, dingSecret;
  std::string feishuWebhook, feishuSecret;
  MailChannel mail;

  [[nodiscard]] NoticeChannels Channels() const;
  bool operator==(const NotifySettings&) const = default;
};

[[nodiscard]] std::string NotifySettingsToJson(const NotifySettings& settings);
// Lenient: what is missing or of the wrong type keeps its default; an unreadable text gives the
// defaults. Bounded (64 KB read).
[[nodiscard]] NotifySettings NotifySettingsFromJson(std::string_view json);

}  // namespace orvanta

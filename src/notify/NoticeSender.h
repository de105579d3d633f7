// Sends one notice to every outside channel the seller set (group robots, e-mail), each on its
// own: a channel that fails does not keep the others from hearing. Each attempt is bounded by
// kNoticeTimeoutSeconds; a channel that could not be reached (no answer, a transport failure, a
// 5xx) is tried at most kNoticeRetries more times; a refusal is not retried (it would only be
// refused again).
//
// Blocking network: call it on a worker. Thread-safe (nothing shared).
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "notify/ChannelMessage.h"
#include "notify/RunNotice.h"
#include "notify/SmtpMail.h"

namespace orvanta {

class HttpTransport;

inline constexpr int kNoticeTimeoutSeconds = 15;
inline constexpr int kNoticeRetries = 2;

struct NoticeChannels {
  std::vector<RobotChannel> robots;  // those with an empty webhook are skipped
  MailChannel mail;                  // an empty host: no e-mail
  [[nodiscard]] bool Empty() const;
};

struct ChannelOutcome {
  std::string channel;  // "钉钉", "邮件", ...
  std::string problem;  // empty: sent
  int attempts = 0;
};

// `nowMs`: the wall clock in ms since 1970 (the robots' signatures). `timeoutSeconds` below 1:
// kNoticeTimeoutSeconds.
[[nodiscard]] std::vector<ChannelOutcome> SendNotice(const NoticeChannels& channels,
                                                     const RunNotice& notice,
                                                     const HttpTransport& http,
                                                     std::int64_t nowMs, int timeoutSeconds = 0,
                                                     std::stop_token stop = {});

// "通知发送失败：钉钉（服务器拒绝：…）；邮件（…）", or empty when every channel took it.
[[nodiscard]] std::string NoticeFailureText(const std::vector<ChannelOutcome>& outcomes);

}  // namespace orvanta

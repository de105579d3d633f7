// The outside channels a run's notice can go to, and the request each one wants:
//   企业微信群机器人  POST the webhook address, {"msgtype":"text","text":{"content":…}}
//   钉钉             the same body; with a signing secret the address gets &timestamp=T&sign=S,
//                    T in ms, S = URL-encoded base64 of HMAC-SHA256(key secret, "T\nsecret")
//   飞书             {"timestamp":"T","sign":S,"msg_type":"text","content":{"text":…}}, T in
//                    seconds, S = base64 of HMAC-SHA256(key "T\nsecret", empty message)
// and how an answer is judged: HTTP 200 and a JSON code of 0 (errcode / code / StatusCode);
// anything else is a failure with the service's own message where it gives one.
//
// The webhook addresses (they hold the robot's key) and the secrets are secrets: callers keep
// them in the keyring and never show or log them; a failure text never contains them.
//
// Pure functions; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta {

enum class ChannelKind { kWeCom, kDingTalk, kFeishu };

struct RobotChannel {
  ChannelKind kind = ChannelKind::kWeCom;
  std::string webhook;  // the robot's address
  std::string secret;   // 钉钉 / 飞书 signing secret; empty: the robot signs nothing
};

struct ChannelRequest {
  std::string url;
  std::string body;  // JSON, UTF-8
};

// "企业微信", "钉钉", "飞书".
[[nodiscard]] const char* ChannelName(ChannelKind kind);

// `text`: the whole message; `nowMs`: the wall clock in ms since 1970 (the signature's time).
[[nodiscard]] ChannelRequest RobotRequest(const RobotChannel& channel, const std::string& text,
                                          std::int64_t nowMs);

// The signatures, as the services document them (exposed for the stand-ins of the tests).
[[nodiscard]] std::string DingTalkSign(std::int64_t timestampMs, const std::string& secret);
[[nodiscard]] std::string FeishuSign(std::int64_t timestampSeconds, const std::string& secret);

// Empty when the answer says the message was taken; else why not (Chinese, no address in it).
[[nodiscard]] std::string RobotAnswerProblem(long httpStatus, std::string_view body);

// HMAC-SHA256 of `message` under `key`, base64 (standard alphabet, padded).
[[nodiscard]] std::string HmacSha256Base64(std::string_view key, std::string_view message);

}  // namespace orvanta

#include "notify/ChannelMessage.h"

#include <json-c/json.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>

#include "platform/TextUtil.h"

namespace orvanta {
namespace {

struct JsonDeleter {
  void operator()(json_object* o) const { json_object_put(o); }
};
using Json = std::unique_ptr<json_object, JsonDeleter>;

json_object* Text(const std::string& text) {
  return json_object_new_string_len(text.data(), static_cast<int>(text.size()));
}

std::string Serialize(json_object* root) {
  return json_object_to_json_string_ext(root, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE);
}

}  // namespace

const char* ChannelName(ChannelKind kind) {
  switch (kind) {
    case ChannelKind::kWeCom:
      return "企业微信";
    case ChannelKind::kDingTalk:
      return "钉钉";
    case ChannelKind::kFeishu:
      return "飞书";
  }
  return "";
}

std::string HmacSha256Base64(std::string_view key, std::string_view message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
            &length)) {
    return {};
  }
  std::string out(4 * ((length + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest,
                                      static_cast<int>(length));
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

std::string DingTalkSign(std::int64_t timestampMs, const std::string& secret) {
  return PercentEncode(HmacSha256Base64(secret, std::to_string(timestampMs) + "\n" + secret),
                       "-_.~");
}

std::string FeishuSign(std::int64_t timestampSeconds, const std::string& secret) {
  return HmacSha256Base64(std::to_string(timestampSeconds) + "\n" + secret, "");
}

ChannelRequest RobotRequest(const RobotChannel& channel, const std::string& text,
                            std::int64_t nowMs) {
  ChannelRequest request;
  request.url = channel.webhook;
  Json root(json_object_new_object());
  if (channel.kind == ChannelKind::kFeishu) {
    if (!channel.secret.empty()) {
      const std::int64_t seconds = nowMs / 1000;
      json_object_object_add(root.get(), "timestamp", Text(std::to_string(seconds)));
      json_object_object_add(root.get(), "sign", Text(FeishuSign(seconds, channel.secret)));
    }
    json_object_object_add(root.get(), "msg_type", Text("text"));
    json_object* content = json_object_new_object();
    json_object_object_add(content, "text", Text(text));
    json_object_object_add(root.get(), "content", content);
  } else {
    json_object_object_add(root.get(), "msgtype", Text("text"));
    json_object* content = json_object_new_object();
    json_object_object_add(content, "content", Text(text));
    json_object_object_add(root.get(), "text", content);
    if (channel.kind == ChannelKind::kDingTalk && !channel.secret.empty()) {
      request.url += (request.url.find('?') == std::string::npos ? "?" : "&");
      request.url += "timestamp=" + std::to_string(nowMs) +
                     "&sign=" + DingTalkSign(nowMs, channel.secret);
    }
  }
  request.body = Serialize(root.get());
  return request;
}

std::string RobotAnswerProblem(long httpStatus, std::string_view body) {
  if (httpStatus != 200) return "服务器返回 HTTP " + std::to_string(httpStatus);
  // Answers are small; a bounded copy keeps a hostile one from costing much.
  const std::string text(body.substr(0, 64 * 1024));
  Json root(json_tokener_parse(text.c_str()));
  if (!root || !json_object_is_type(root.get(), json_type_object)) return "服务器的回答无法识别";
  for (const char* codeName : {"errcode", "code", "StatusCode"}) {
    json_object* code = nullptr;
    if (!json_object_object_get_ex(root.get(), codeName, &code)) continue;
    if (json_object_get_int64(code) == 0 && json_object_is_type(code, json_type_int)) return {};
    for (const char* messageName : {"errmsg", "msg", "StatusMessage"}) {
      json_object* message = nullptr;
      if (json_object_object_get_ex(root.get(), messageName, &message)) {
        return std::string("服务器拒绝：") + json_object_get_string(message);
      }
    }
    return "服务器拒绝：错误码 " + std::string(json_object_get_string(code));
  }
  return "服务器的回答无法识别";
}

}  // namespace orvanta

#include "notify/NotifySettings.h"

#include <json-c/json.h>

#include <algorithm>
#include <memory>

namespace orvanta {
namespace {

struct JsonDeleter {
  void operator()(json_object* o) const { json_object_put(o); }
};

void Put(json_object* root, const char* name, const std::string& value) {
  json_object_object_add(root, name,
                         json_object_new_string_len(value.data(), static_cast<int>(value.size())));
}

void Get(json_object* root, const char* name, std::string& value) {
  json_object* v = nullptr;
  if (json_object_object_get_ex(root, name, &v) && json_object_is_type(v, json_type_string)) {
    value = json_object_get_string(v);
  }
}

void Get(json_object* root, const char* name, int& value) {
  json_object* v = nullptr;
  if (json_object_object_get_ex(root, name, &v) && json_object_is_type(v, json_type_int)) {
    value = json_object_get_int(v);
  }
}

void Get(json_object* root, const char* name, bool& value) {
  json_object* v = nullptr;
  if (json_object_object_get_ex(root, name, &v) && json_object_is_type(v, json_type_boolean)) {
    value = json_object_get_boolean(v);
  }
}

}  // namespace

NoticeChannels NotifySettings::Channels() const {
  NoticeChannels channels;
  channels.robots = {{ChannelKind::kWeCom, wecomWebhook, ""},
                     {ChannelKind::kDingTalk, dingWebhook, dingSecret},
                     {ChannelKind::kFeishu, feishuWebhook, feishuSecret}};
  channels.mail = mail;
  return channels;
}

std::string NotifySettingsToJson(const NotifySettings& s) {
  std::unique_ptr<json_object, JsonDeleter> root(json_object_new_object());
  json_object* r = root.get();
  json_object_object_add(r, "coolDownMinutes", json_object_new_int(s.coolDownMinutes));
  json_object_object_add(r, "desktop", json_object_new_boolean(s.desktop));
  Put(r, "wecomWebhook", s.wecomWebhook);
  Put(r, "dingWebhook", s.dingWebhook);
  Put(r, "dingSecret", s.dingSecret);
  Put(r, "feishuWebhook", s.feishuWebhook);
  Put(r, "feishuSecret", s.feishuSecret);
  Put(r, "smtpHost", s.mail.host);
  json_object_object_add(r, "smtpPort", json_object_new_int(s.mail.port));
  json_object_object_add(r, "smtpTls", json_object_new_boolean(s.mail.tls));
  Put(r, "smtpUser", s.mail.user);
  Put(r, "smtpPassword", s.mail.password);
  Put(r, "mailFrom", s.mail.from);
  Put(r, "mailTo", s.mail.to);
  return json_object_to_json_string_ext(r, JSON_C_TO_STRING_PLAIN);
}

NotifySettings NotifySettingsFromJson(std::string_view json) {
  NotifySettings s;
  const std::string text(json.substr(0, 64 * 1024));
  std::unique_ptr<json_object, JsonDeleter> root(json_tokener_parse(text.c_str()));
  if (!root || !json_object_is_type(root.get(), json_type_object)) return s;
  json_object* r = root.get();
  Get(r, "coolDownMinutes", s.coolDownMinutes);
  s.coolDownMinutes = std::clamp(s.coolDownMinutes, 1, kMaxCoolDownMinutes);
  Get(r, "desktop", s.desktop);
  Get(r, "wecomWebhook", s.wecomWebhook);
  Get(r, "dingWebhook", s.dingWebhook);
  Get(r, "dingSecret", s.dingSecret);
  Get(r, "feishuWebhook", s.feishuWebhook);
  Get(r, "feishuSecret", s.feishuSecret);
  Get(r, "smtpHost", s.mail.host);
  Get(r, "smtpPort", s.mail.port);
  if (s.mail.port < 1 || s.mail.port > 65535) s.mail.port = 465;
  Get(r, "smtpTls", s.mail.tls);
  Get(r, "smtpUser", s.mail.user);
  Get(r, "smtpPassword", s.mail.password);
  Get(r, "mailFrom", s.mail.from);
  Get(r, "mailTo", s.mail.to);
  return s;
}

}  // namespace orvanta

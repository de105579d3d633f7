#include "platform/UpdateInfo.h"

#include <json-c/json.h>

#include <cctype>
#include <memory>

#include "platform/TextUtil.h"

namespace orvanta {
namespace {

// Gives back the one reference the parse result holds; the member objects go with the root.
struct JsonPut {
  void operator()(json_object* o) const { json_object_put(o); }
};

// Looks up a borrowed member and copies its text by length, so an embedded NUL does not cut it
// short. A missing member, JSON null or another type gives an empty string.
std::string TextMember(json_object* obj, const char* name) {
  json_object* v = nullptr;
  if (!json_object_object_get_ex(obj, name, &v) || !json_object_is_type(v, json_type_string))
    return {};
  return std::string(json_object_get_string(v),
                     static_cast<std::size_t>(json_object_get_string_len(v)));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[i]) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<UpdateInfo> ParseUpdateInfo(std::string_view json) {
  // The size limit also keeps the later cast of the length to int in range.
  if (json.empty() || json.size() > kMaxUpdateAnswerBytes) return std::nullopt;
  std::unique_ptr<json_tokener, decltype(&json_tokener_free)> tok(
      json_tokener_new_ex(32), &json_tokener_free);  // depth bound: nesting cannot blow up
  if (!tok) return std::nullopt;
  json_tokener_set_flags(tok.get(), JSON_TOKENER_STRICT | JSON_TOKENER_VALIDATE_UTF8);
  std::unique_ptr<json_object, JsonPut> root(
      json_tokener_parse_ex(tok.get(), json.data(), static_cast<int>(json.size())));
  if (!root || json_tokener_get_error(tok.get()) != json_tokener_success) return std::nullopt;
  // Only blanks may follow the object.
  for (std::size_t i = json_tokener_get_parse_end(tok.get()); i < json.size(); ++i) {
    if (!std::isspace(static_cast<unsigned char>(json[i]))) return std::nullopt;
  }
  if (!json_object_is_type(root.get(), json_type_object)) return std::nullopt;
  json_object* version = nullptr;
  if (!json_object_object_get_ex(root.get(), "version", &version) ||
      !json_object_is_type(version, json_type_string))
    return std::nullopt;
  UpdateInfo info;
  info.version = TextMember(root.get(), "version");
  info.notes = TextMember(root.get(), "notes");
  info.url = TextMember(root.get(), "url");
  json_object* forced = nullptr;
  // The type test comes first because json-c would also convert other types to a boolean: the
  // number 1 or the text "true" must give false here.
  info.forced = json_object_object_get_ex(root.get(), "forced", &forced) &&
                json_object_is_type(forced, json_type_boolean) && json_object_get_boolean(forced);
  return info;
}

std::optional<UpdateInfo> FetchUpdateInfo(const HttpTransport& http, const std::string& url) {
  if (url.empty()) return std::nullopt;
  HttpRequestOptions options;
  options.url = url;
  options.timeoutSeconds = kUpdateTimeoutSeconds;
  options.maxBodyBytes = kMaxUpdateAnswerBytes;
  HttpResponse r = http.Request(options);
  if (!r.Ok() || r.status != 200) return std::nullopt;
  return ParseUpdateInfo(r.body);
}

bool IsBrowserAddress(std::string_view url) {
  std::size_t rest = 0;
  if (StartsWithNoCase(url, "http://"))
    rest = 7;
  else if (StartsWithNoCase(url, "https://"))
    rest = 8;
  else
    return false;
  if (url.size() == rest || url[rest] == '/') return false;  // no host
  for (unsigned char c : url) {
    // The unsigned byte matters: UTF-8 bytes from 0x80 up pass instead of comparing as negative.
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

}  // namespace orvanta

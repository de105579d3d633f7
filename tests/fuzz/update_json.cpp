// The update service's answer (platform/UpdateInfo) over any bytes, and a round trip: an answer
// written by a JSON library from any texts reads back with those texts. Fields: answer | version |
// notes | url | forced.
//
// Properties: only an object with a text "version" parses; the fields of a written answer come
// back unchanged; an address is only ever offered to the browser when it is http(s) without
// blanks or control characters.
#include <json-c/json.h>

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "platform/UpdateInfo.h"

namespace {

bool SafeBrowserAddress(std::string_view url) {
  std::string lower;
  for (char c : url.substr(0, 8))
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!lower.starts_with("http://") && !lower.starts_with("https://")) return false;
  for (char c : url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = orvanta::fuzz::Fields(orvanta::fuzz::AsText(data, size), 5);
  if (auto info = orvanta::ParseUpdateInfo(f[0])) {
    if (orvanta::IsBrowserAddress(info->url)) FUZZ_CHECK(SafeBrowserAddress(info->url));
  }
  for (std::string_view url : {f[0], f[3]}) {
    if (orvanta::IsBrowserAddress(url)) FUZZ_CHECK(SafeBrowserAddress(url));
  }

  // Texts a JSON writer can carry: valid UTF-8 without NUL.
  for (size_t i = 1; i <= 3; ++i) {
    if (!orvanta::IsValidUtf8(f[i]) || f[i].find('\0') != std::string_view::npos) return 0;
  }
  std::unique_ptr<json_object, decltype(&json_object_put)> object(json_object_new_object(),
                                                                  json_object_put);
  json_object_object_add(object.get(), "version",
                         json_object_new_string_len(f[1].data(), static_cast<int>(f[1].size())));
  json_object_object_add(object.get(), "notes",
                         json_object_new_string_len(f[2].data(), static_cast<int>(f[2].size())));
  json_object_object_add(object.get(), "url",
                         json_object_new_string_len(f[3].data(), static_cast<int>(f[3].size())));
  json_object_object_add(object.get(), "forced", json_object_new_boolean(f[4] == "true"));
  const std::string written = json_object_to_json_string_ext(object.get(), JSON_C_TO_STRING_PLAIN);
  if (written.size() > orvanta::kMaxUpdateAnswerBytes) return 0;  // refused by size, by design
  auto info = orvanta::ParseUpdateInfo(written);
  FUZZ_CHECK(info.has_value());
  FUZZ_CHECK(info->version == f[1] && info->notes == f[2] && info->url == f[3]);
  FUZZ_CHECK(info->forced == (f[4] == "true"));
  return 0;
}

#include "images/PictureAddress.h"

#include "platform/TextUtil.h"

namespace orvanta {
namespace {

constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";

std::string_view Trim(std::string_view text) {
  // Loops because both kinds of blank can alternate: a space, a full-width space and another space
  // before the address need a second pass.
  for (;;) {
    text = TrimBlanks(text);
    if (text.starts_with(kFullWidthSpace)) {
      text.remove_prefix(kFullWidthSpace.size());
    } else if (text.ends_with(kFullWidthSpace)) {
      text.remove_suffix(kFullWidthSpace.size());
    } else {
      return text;
    }
  }
}

// The length of "http://" or "https://" at the start (letters in any case); 0 for anything else.
size_t SchemeLength(std::string_view text) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
    if (text.size() < scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) same = LowerAscii(text[i]) == scheme[i];
    if (same) return scheme.size();
  }
  return 0;
}

}  // namespace

PictureAddressCheck CheckPictureAddress(std::string_view typed) {
  PictureAddressCheck out;
  const std::string_view address = Trim(typed);
  if (address.empty()) {
    out.error = "图片地址不能为空";
    return out;
  }
  const size_t scheme = SchemeLength(address);
  if (scheme == 0) {
    out.error = "图片地址必须以 http:// 或 https:// 开头";
    return out;
  }
  // Bytes are read as unsigned, so UTF-8 bytes from 0x80 up pass; the three-byte full-width space
  // therefore needs its own search below.
  for (unsigned char c : address) {
    if (c <= ' ' || c == 0x7F) {
      out.error = "图片地址中不能有空格或换行";
      return out;
    }
  }
  if (address.find(kFullWidthSpace) != std::string_view::npos) {
    out.error = "图片地址中不能有空格或换行";
    return out;
  }
  const std::string_view rest = address.substr(scheme);
  const size_t hostEnd = rest.find_first_of("/?#");
  if (rest.substr(0, hostEnd).empty()) {
    out.error = "图片地址缺少网站域名";
    return out;
  }
  out.address = std::string(address);
  return out;
}

}  // namespace orvanta

/*
 * Checks hosts and web addresses by a chain of tests that stops at the first failure and returns
 * its reason. HostNameProblem looks at the raw text, then splits off brackets and port, and leaves
 * names to NameProblem and ports to PortProblem. WebAddressProblem cuts the host part out of an
 * address and passes it to HostNameProblem. The order matters, since later steps rely on what
 * earlier ones ruled out. No name is looked up, so a host that passes may still not exist.
 */
#include "platform/HostName.h"

#include <arpa/inet.h>

#include <algorithm>

namespace orvanta {
namespace {

constexpr size_t kMaxHostLength = 253;
constexpr size_t kMaxLabelLength = 63;
constexpr size_t kMaxAddressLength = 2048;
constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";

bool IsControl(char c) {
  // Plain char may be signed; unconverted, the bytes of a Chinese character would be negative and
  // count as below 0x20.
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool AllDigits(std::string_view s) {
  // Empty text is not a number, which makes a host with nothing after its colon a port error.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string PortProblem(std::string_view port) {
  // Five digits at most, so that the number below cannot overflow.
  if (!AllDigits(port) || port.size() > 5) return "端口必须是 1 到 65535 之间的数字";
  const long value = std::stol(std::string(port));
  if (value < 1 || value > 65535) return "端口必须是 1 到 65535 之间的数字";
  return {};
}

// Problems any part of an address can have, in the order a seller can best act on them.
std::string CharacterProblem(std::string_view text) {
  if (std::any_of(text.begin(), text.end(), IsControl)) return "含有控制字符";
  if (text.find(' ') != std::string_view::npos || text.find(kFullWidthSpace) != std::string_view::npos)
    return "不能含有空格";
  return {};
}

std::string NameProblem(std::string_view name) {
  if (name.empty()) return "缺少主机名";
  if (name.size() > kMaxHostLength) return "太长：主机名最长 253 个字符";
  if (name.front() == '.' || name.back() == '.') return "不能以“.”开头或结尾";
  if (name.find("..") != std::string_view::npos) return "不能含有连续的“.”";
  for (char c : name) {
    if (!IsAsciiLetterOrDigit(c) && c != '-' && c != '.')
      return std::string("含有不允许的字符“") + c + "”：只能使用英文字母、数字、“-”和“.”";
  }
  std::string_view last;
  for (size_t start = 0; start <= name.size();) {
    // Cuts out one label per round: a.com gives a, then com with dot at 5, and start 6 ends the
    // loop. The dot checks above rule out an empty label, so front and back are valid.
    size_t dot = name.find('.', start);
    if (dot == std::string_view::npos) dot = name.size();
    const std::string_view label = name.substr(start, dot - start);
    if (label.size() > kMaxLabelLength) return "太长：每段（两个“.”之间）最长 63 个字符";
    if (label.front() == '-' || label.back() == '-') return "每段不能以“-”开头或结尾";
    last = label;
    start = dot + 1;
  }
  // A name whose last label is a number is read as an IPv4 address by every resolver.
  if (AllDigits(last)) {
    in_addr v4{};
    if (inet_pton(AF_INET, std::string(name).c_str(), &v4) != 1) return "不是有效的 IPv4 地址";
  }
  return {};
}

}  // namespace

std::string HostNameProblem(std::string_view text, PortRule port) {
  if (text.empty()) return "不能为空";
  if (std::string p = CharacterProblem(text); !p.empty()) return p;
  // Tested before the slash, so a pasted address gets the hint about its scheme rather than the
  // one about a path.
  if (text.find("://") != std::string_view::npos) return "只填主机名，不要带“http://”等协议头";
  if (text.find_first_of("/\\?#") != std::string_view::npos)
    return "只填主机名，不要带路径或参数（“/”及其后的部分）";
  if (text.find('@') != std::string_view::npos) return "不能含有用户名（“@”）";
  // Has to precede NameProblem, whose message quotes a single byte and would otherwise break a
  // multi-byte character apart.
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return "只能使用英文字母、数字、“-”和“.”（中文域名请写成 xn-- 形式）";

  std::string_view host = text;
  std::string_view portText;
  bool hasPort = false;
  if (text.front() == '[') {
    // For [::1]:8080 close is 4, inner is ::1 and rest is :8080, which leaves 8080 as the port
    // text.
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return "IPv6 地址缺少“]”";
    const std::string inner(text.substr(1, close - 1));
    in6_addr v6{};
    if (inet_pton(AF_INET6, inner.c_str(), &v6) != 1) return "不是有效的 IPv6 地址";
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return "“]”之后只能是“:端口”";
      hasPort = true;
      portText = rest.substr(1);
    }
    host = {};
  } else {
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
      if (text.find(':', colon + 1) != std::string_view::npos)
        return "IPv6 地址要写在方括号中，如 [::1]:8080";
      hasPort = true;
      host = text.substr(0, colon);
      portText = text.substr(colon + 1);
    }
  }
  if (hasPort && port == PortRule::kRefused) return "域名不能带端口";
  // A bracketed address was already judged by inet_pton and left host empty, which NameProblem
  // would refuse.
  if (text.front() != '[') {
    if (std::string p = NameProblem(host); !p.empty()) return p;
  }
  if (hasPort) return PortProblem(portText);
  return {};
}

std::string WebAddressProblem(std::string_view text) {
  if (text.empty()) return "不能为空";
  if (text.size() > kMaxAddressLength) return "地址太长：最长 2048 个字符";
  if (std::string p = CharacterProblem(text); !p.empty()) return p;
  std::string head(text.substr(0, 8));
  std::transform(head.begin(), head.end(), head.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  size_t schemeEnd = 0;
  if (head.starts_with("http://"))
    schemeEnd = 7;
  else if (head.starts_with("https://"))
    schemeEnd = 8;
  else
    return text.find("://") != std::string_view::npos ? "只支持 http:// 或 https:// 地址"
                                                       : "要以 http:// 或 https:// 开头";
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return "含有非英文字符：请写成百分号编码（%XX）形式";
  if (text.find('\\') != std::string_view::npos) return "不能含有“\\”";
  const std::string_view rest = text.substr(schemeEnd);
  // Ends at the first /, ? or #, or with the text when none occurs, so the test for @ below does
  // not touch the path or query.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return "地址中不能含有用户名或密码（“@”）";
  if (authority.empty()) return "缺少主机名";
  if (std::string p = HostNameProblem(authority, PortRule::kAllowed); !p.empty())
    return "主机名有误：" + p;
  return {};
}

}  // namespace orvanta

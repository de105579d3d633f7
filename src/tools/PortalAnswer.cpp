#include "tools/PortalAnswer.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <cctype>
#include <string_view>
#include <vector>

#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

// A message page or a login form is small; a huge answer is looked at only this far, so a
// hostile page cannot make the judging slow.
constexpr size_t kExaminedBytes = 256 * 1024;
// Long enough for a portal's message, short enough for the result column and the status bar.
constexpr size_t kReasonBytes = 120;

bool Contains(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}

// At most kReasonBytes of `text`, cut between characters.
std::string Shortened(std::string_view text) {
  text = TrimBlanks(text);
  if (text.size() <= kReasonBytes) return std::string(text);
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + Utf8LeadLength(static_cast<unsigned char>(text[end]));
    if (next > kReasonBytes) break;
    end = next;
  }
  return std::string(text.substr(0, end)) + "…";
}

// The value of the last response's Location header, or empty.
std::string LocationOf(const std::string& headers) {
  for (std::string_view line : SplitTextViews(headers, "\r\n")) {
    if (line.size() > 9 && LowerAscii(line.substr(0, 9)) == "location:") {
      return std::string(TrimBlanks(line.substr(9)));
    }
  }
  return {};
}

// An address that leads to a login: "login" or "signin" in its path, or "action=login" in its
// query. The query is looked at by key only, since the offer ID of the request sits there too;
// the host name not at all, since a portal may well be called www.bloginfo.cn.
bool IsLoginAddress(std::string_view address) {
  const std::string lower = LowerAscii(address);
  const size_t mark = lower.find('?');
  std::string_view path = std::string_view(lower).substr(0, mark);
  if (const size_t scheme = path.find("://"); scheme != std::string_view::npos) {
    // Past the authority: a relative Location ("my022.php?action=login") has none.
    const size_t slash = path.find('/', scheme + 3);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  } else if (path.starts_with("//")) {
    const size_t slash = path.find('/', 2);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  if (Contains(path, "login") || Contains(path, "signin")) return true;
  if (mark == std::string::npos) return false;
  for (std::string_view pair : SplitTextViews(std::string_view(lower).substr(mark + 1), "&")) {
    if (pair == "action=login") return true;
  }
  return false;
}

// Texts of the script alerts, in page order. A match too complex for the engine ends the search.
std::vector<std::string> AlertTexts(const std::string& page) {
  static const boost::regex kAlert(R"re(alert\s*\(\s*(["'])([^\r\n]{0,300}?)\1)re",
                                   boost::regex::perl | boost::regex::icase);
  std::vector<std::string> out;
  try {
    for (boost::sregex_iterator it(page.begin(), page.end(), kAlert), end; it != end; ++it) {
      out.push_back((*it)[2].str());
    }
  } catch (const std::runtime_error&) {
    // what was found so far
  }
  return out;
}

// The page's text pieces between tags, without comments, scripts and styles. `lower` is `page`
// in lower case (same length).
std::vector<std::string_view> TextPieces(const std::string& page, const std::string& lower) {
  std::vector<std::string_view> pieces;
  auto after = [&](size_t pos, std::string_view marker) {
    const size_t found = lower.find(marker, pos);
    return found == std::string::npos ? page.size() : found + marker.size();
  };
  auto opensElement = [&](size_t open, std::string_view name) {
    const size_t next = open + 1 + name.size();
    return lower.compare(open + 1, name.size(), name) == 0 &&
           (next >= lower.size() || !std::isalnum(static_cast<unsigned char>(lower[next])));
  };
  size_t at = 0;
  while (at < page.size()) {
    const size_t open = page.find('<', at);
    const size_t stop = open == std::string::npos ? page.size() : open;
    std::string_view piece = TrimBlanks(std::string_view(page).substr(at, stop - at));
    if (!piece.empty()) pieces.push_back(piece);
    if (open == std::string::npos) break;
    if (lower.compare(open, 4, "<!--") == 0) {
      at = after(open + 4, "-->");
    } else if (opensElement(open, "script")) {
      at = after(after(open, "</script"), ">");
    } else if (opensElement(open, "style")) {
      at = after(after(open, "</style"), ">");
    } else {
      at = after(open, ">");
    }
  }
  return pieces;
}

// The answer's first kExaminedBytes as UTF-8. The charset is judged on the whole answer: a cut
// inside a UTF-8 character would make a UTF-8 page look like GBK and its words noise. The cut
// then falls between characters of whichever charset it is.
std::string ExaminedText(std::string_view body) {
  if (IsValidUtf8(body)) {
    body = StripUtf8Bom(body);
    if (body.size() <= kExaminedBytes) return std::string(body);
    size_t end = kExaminedBytes;
    while (end > 0 && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80) --end;
    return std::string(body.substr(0, end));
  }
  size_t end = 0;
  while (end < body.size()) {
    // A GBK lead byte (0x81..0xFE) takes its trail byte along.
    const size_t next = end + (static_cast<unsigned char>(body[end]) >= 0x81 ? 2 : 1);
    if (next > kExaminedBytes) break;
    end = next;
  }
  return GbkToUtf8(body.substr(0, std::min(end, body.size())));
}

bool SaysFailure(std::string_view text) {
  return Contains(text, "失败") || Contains(text, "错误");
}

PortalVerdict Failed(std::string reason) {
  return {PortalOutcome::kFailed, std::move(reason)};
}

}  // namespace

bool HoldsPasswordInput(std::string_view page) {
  static const boost::regex kPasswordInput(R"re(<input\b[^>]{0,500}?\btype\s*=\s*["']?password)re",
                                           boost::regex::perl | boost::regex::icase);
  try {
    return boost::regex_search(page.begin(), page.end(), kPasswordInput);
  } catch (const std::runtime_error&) {
    return false;  // too complex to tell: not taken as a login form
  }
}

PortalVerdict JudgePortalAnswer(const HttpResponse& response) {
  if (response.Cancelled()) return Failed(kHttpCancelled);
  if (!response.Ok()) {
    return Failed("网络请求失败（" +
                  Shortened(response.error.empty() ? "没有应答" : response.error) + "）");
  }
  const std::string page = ExaminedText(response.body);
  const std::string lower = LowerAscii(page);
  const std::vector<std::string> alerts = AlertTexts(page);

  const PortalVerdict login{PortalOutcome::kLoginNeeded, kPortalLoginExpired};
  if (IsLoginAddress(response.finalUrl)) return login;
  if (response.status >= 300 && response.status < 400 &&
      IsLoginAddress(LocationOf(response.headers))) {
    return login;
  }
  if (HoldsPasswordInput(page)) return login;
  for (const std::string& alert : alerts) {
    if (Contains(alert, "登录")) return login;
  }

  if (response.status >= 400) return Failed("服务器返回" + std::to_string(response.status));

  const bool sendsBack = Contains(lower, "history.back(") || Contains(lower, "history.go(-1)");
  for (const std::string& alert : alerts) {
    if (SaysFailure(alert) || Contains(alert, "不存在") ||
        (sendsBack && !Contains(alert, "成功"))) {
      return Failed(Shortened(alert));
    }
  }
  for (std::string_view piece : TextPieces(page, lower)) {
    if (SaysFailure(piece)) return Failed(Shortened(piece));
  }
  return {};
}

}  // namespace orvanta

/*
 * Turns request bytes into usable text and text into page answers. Incoming forms and cookies are
 * split and looked up here, and bytes of unknown encoding are brought to UTF-8. Outgoing text is
 * escaped for the place it lands in, wrapped by PageFrame and sent by SendHtml, which does the
 * conversion to GBK as the last step. Escaping therefore has to happen before that, on UTF-8.
 */
#include "demo_market/DemoText.h"

#include <httplib.h>

#include <cstdio>
#include <ctime>

#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace orvanta::demo {

// Needed for repeated fields such as "itemid[]", where FormValue would return just the first.
std::vector<std::string> FormValues(const std::vector<std::pair<std::string, std::string>>& form,
                                    std::string_view name) {
  std::vector<std::string> values;
  for (const auto& [key, value] : form) {
    if (key == name) values.push_back(value);
  }
  return values;
}

std::string FormValue(const std::vector<std::pair<std::string, std::string>>& form,
                      std::string_view name) {
  for (const auto& [key, value] : form) {
    if (key == name) return value;
  }
  return std::string();
}

std::map<std::string, std::string> ParseCookieHeader(std::string_view header) {
  std::map<std::string, std::string> cookies;
  for (std::string_view item : SplitTextViews(header, ";")) {
    item = TrimBlanks(item);
    if (item.empty()) continue;
    size_t eq = item.find('=');
    // Without '=', eq is npos and substr takes the whole item as the name, with an empty value.
    // Only the first '=' splits, so "t=x=y" gives t the value "x=y".
    std::string name(TrimBlanks(item.substr(0, eq)));
    std::string value =
        eq == std::string_view::npos ? std::string() : std::string(TrimBlanks(item.substr(eq + 1)));
    // emplace leaves an existing key alone, which is what makes the first of two equal names win.
    cookies.emplace(std::move(name), std::move(value));
  }
  return cookies;
}

// Escapes in one pass over the source, so "&lt;" in the input becomes "&amp;lt;" and shows up
// literally. Calling it twice on the same text would show the entities to the reader.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Works byte by byte, which suits UTF-8 because bytes of its multi-byte characters are all 0x80 or
// above. In GBK a second byte can equal a backslash, so convert only after escaping.
std::string JsEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '<':
        out += "\\x3C";
        break;  // keeps "</script>" out of the page
      default:
        out += c;
    }
  }
  return out;
}

std::string JsonQuote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the "< 0x20" test
    // below; the cast keeps UTF-8 text out of the control character branch.
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  out += "\"";
  return out;
}

std::string AnyToUtf8(std::string_view bytes) {
  // UTF-8 is tested first, so plain ASCII passes unchanged, and so do GBK bytes that happen to
  // form valid UTF-8.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return GbkToUtf8(bytes);
}

std::string GroupThousands(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  int count = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    // Builds from the right: for 1230 it places 0, 3 and 2, then at count 3 a comma before the 1.
    // The sign is added at the end, so -123 does not get a comma after the minus.
    if (count > 0 && count % 3 == 0) out.insert(out.begin(), ',');
    out.insert(out.begin(), *it);
    ++count;
  }
  return value < 0 ? "-" + out : out;
}

std::string NowText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // The reentrant form is used because worker threads may ask for the time at once.
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
  return buffer;
}

// Pass the same gbk value here and to PageFrame, or the page's meta charset will disagree with the
// header and the bytes.
void SendHtml(httplib::Response& res, const std::string& utf8Html, bool gbk, int status) {
  res.status = status;
  if (gbk) {
    res.set_content(Utf8ToGbk(utf8Html), "text/html; charset=GBK");
  } else {
    res.set_content(utf8Html, "text/html; charset=utf-8");
  }
}

std::string PageFrame(const std::string& title, const std::string& body, bool gbk,
                      const std::string& head) {
  std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"";
  html += gbk ? "gbk" : "utf-8";
  // Only the title is escaped; head and body go in as markup, so callers must escape any text they
  // put there.
  html += "\">\n<title>" + HtmlEscape(title) + "</title>\n";
  html +=
      "<style>body{font-family:sans-serif;font-size:14px;margin:20px;color:#333}"
      ".bar{background:#ff7300;color:#fff;padding:8px 12px;font-weight:bold}"
      ".note{color:#888;font-size:12px}.err{color:#c00}.ok{color:#080}"
      "table{border-collapse:collapse}td,th{border:1px solid #ddd;padding:4px 8px}</style>\n";
  html += head;
  html += "</head>\n<body>\n<div class=\"bar\">阿里巴巴 1688 演示站</div>\n";
  html += body;
  html += "\n</body>\n</html>\n";
  return html;
}

}  // namespace orvanta::demo

#include "publish/RejectionReason.h"

#include <json-c/json.h>

#include <algorithm>
#include <memory>

#include "platform/Encoding.h"
#include "platform/TextUtil.h"
#include "tools/OfferListParser.h"

namespace orvanta {
namespace {

// One error element's content is looked at up to this far: a message is short, and an element
// whose end tag never comes must not pull in the rest of the page.
constexpr size_t kElementScanBytes = 4 * 1024;
constexpr size_t kAlertLiteralBytes = 2 * 1024;
constexpr std::string_view kEllipsis = "…";
constexpr size_t npos = std::string_view::npos;

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsNameChar(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':';
}
// `word` (lower case) at `at`, in any letter case.
bool HasWordAt(std::string_view text, size_t at, std::string_view word) {
  if (at > text.size() || text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (LowerAscii(text[at + i]) != word[i]) return false;
  }
  return true;
}

// "<name" or "</name" at `at`, and not the start of a longer name.
bool TagNamedAt(std::string_view text, size_t at, std::string_view name, bool closing) {
  const std::string_view open = closing ? "</" : "<";
  if (!HasWordAt(text, at, open) || !HasWordAt(text, at + open.size(), name)) return false;
  const size_t after = at + open.size() + name.size();
  return after >= text.size() || !IsNameChar(text[after]);
}

// The first "</name" at or after `from`; the text's end when there is none.
size_t FindClosingTag(std::string_view text, size_t from, std::string_view name) {
  for (size_t at = text.find("</", from); at != npos; at = text.find("</", at + 2)) {
    if (TagNamedAt(text, at, name, true)) return at;
  }
  return text.size();
}

struct Tag {
  std::string name;  // lower case; empty for a comment or a declaration
  bool closing = false;
  bool selfClosing = false;
  std::string_view classes;
};

// Reads the markup that starts with the '<' at `at`. Returns the position after it, or npos when
// it never ends (an open quote or no '>': nothing after it is markup one can trust). A '<' that
// starts no tag returns at + 1 with an empty tag.
size_t ReadTag(std::string_view html, size_t at, Tag& tag) {
  tag = Tag{};
  if (HasWordAt(html, at, "<!--")) {
    const size_t end = html.find("-->", at + 4);
    return end == npos ? html.size() : end + 3;
  }
  size_t i = at + 1;
  if (i < html.size() && (html[i] == '!' || html[i] == '?')) {
    const size_t end = html.find('>', i);
    return end == npos ? npos : end + 1;
  }
  if (i < html.size() && html[i] == '/') {
    tag.closing = true;
    ++i;
  }
  if (i >= html.size() || !IsLetter(html[i])) return at + 1;
  while (i < html.size() && IsNameChar(html[i])) tag.name += LowerAscii(html[i++]);
  while (i < html.size()) {
    const char c = html[i];
    if (c == '>') return i + 1;
    if (IsHtmlSpace(c)) {
      ++i;
      continue;
    }
    if (c == '/') {
      tag.selfClosing = i + 1 < html.size() && html[i + 1] == '>';
      ++i;
      continue;
    }
    const size_t nameStart = i;
    while (i < html.size() && !IsHtmlSpace(html[i]) && html[i] != '=' && html[i] != '>' &&
           html[i] != '/') {
      ++i;
    }
    const std::string_view attribute = html.substr(nameStart, i - nameStart);
    while (i < html.size() && IsHtmlSpace(html[i])) ++i;
    if (i >= html.size() || html[i] != '=') {
      if (i == nameStart) ++i;  // a stray character: never stand still
      continue;
    }
    ++i;
    while (i < html.size() && IsHtmlSpace(html[i])) ++i;
    std::string_view value;
    if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
      const size_t close = html.find(html[i], i + 1);
      if (close == npos) return npos;
      value = html.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      const size_t start = i;
      while (i < html.size() && !IsHtmlSpace(html[i]) && html[i] != '>') ++i;
      value = html.substr(start, i - start);
    }
    if (attribute.size() == 5 && HasWordAt(attribute, 0, "class")) tag.classes = value;
  }
  return npos;
}

bool IsVoidElement(std::string_view name) {
  for (std::string_view v : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                             "meta", "param", "source", "track", "wbr"}) {
    if (name == v) return true;
  }
  return false;
}

// Tags that a browser shows as a break between words.
bool IsBlockElement(std::string_view name) {
  for (std::string_view b : {"br", "p",     "div", "li", "ul", "ol", "dd", "dt", "dl", "tr",  "td",
                             "th", "table", "h1",  "h2", "h3", "h4", "h5", "h6", "hr", "form"}) {
    if (name == b) return true;
  }
  return false;
}

// The lower-case name of the tag whose name starts at `at` (at most a few letters are read).
std::string NameAt(std::string_view html, size_t at) {
  std::string name;
  for (size_t k = at; k < html.size() && IsNameChar(html[k]) && name.size() < 10; ++k) {
    name += LowerAscii(html[k]);
  }
  return name;
}

// "</name" of a block element (or of the body) at `at`.
bool ClosesABlock(std::string_view html, size_t at) {
  if (!HasWordAt(html, at, "</")) return false;
  const std::string name = NameAt(html, at + 2);
  return IsBlockElement(name) || name == "body" || name == "html";
}

// "<name" of a block element other than a line break at `at`.
bool OpensABlock(std::string_view html, size_t at) {
  if (at + 1 >= html.size() || html[at] != '<' || !IsLetter(html[at + 1])) return false;
  const std::string name = NameAt(html, at + 1);
  return IsBlockElement(name) && name != "br";
}

bool ClassNamesAnError(std::string_view classes) {
  for (size_t i = 0; i + 3 <= classes.size(); ++i) {
    if (HasWordAt(classes, i, "err")) return true;
  }
  return false;
}

// One line: every run of blanks, line breaks, control characters and wide or no-break spaces
// becomes one blank; none at either end.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t used = 0;
    if (c <= 0x20 || c == 0x7F) {
      used = 1;
    } else if (text.substr(i, 2) == "\xC2\xA0") {
      used = 2;
    } else if (text.substr(i, 3) == "\xE3\x80\x80") {
      used = 3;
    }
    if (used > 0) {
      gap = true;
      i += used;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out += text[i++];
  }
  return out;
}

// The text a browser shows for a piece of markup.
std::string VisibleText(std::string_view html) {
  std::string shown;
  for (size_t i = 0; i < html.size();) {
    if (html[i] != '<') {
      shown += html[i++];
      continue;
    }
    Tag tag;
    const size_t next = ReadTag(html, i, tag);
    if (next == npos) break;
    if (next == i + 1 && tag.name.empty()) {
      shown += html[i++];
      continue;
    }
    if (!tag.closing && (tag.name == "script" || tag.name == "style")) {
      const size_t close = FindClosingTag(html, next, tag.name);
      const size_t end = html.find('>', close);
      i = end == npos ? html.size() : end + 1;
      continue;
    }
    if (IsBlockElement(tag.name)) shown += ' ';
    i = next;
  }
  return OneLine(DecodeHtmlText(shown));
}

// The row already says "[原因]": a label of the page's own in front of the message goes.
std::string DropLabel(std::string text) {
  for (std::string_view label : {"失败原因", "错误原因", "错误信息", "错误提示", "原因", "错误"}) {
    if (text.compare(0, label.size(), label) != 0) continue;
    std::string_view rest = std::string_view(text).substr(label.size());
    for (std::string_view colon : {"：", ":"}) {
      if (rest.substr(0, colon.size()) == colon) {
        return std::string(TrimBlanks(rest.substr(colon.size())));
      }
    }
  }
  return text;
}

// At most kMaxRejectionReasonChars characters, cut on a character boundary; bytes that are not
// UTF-8 are dropped.
std::string Clip(std::string_view text) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = Utf8LeadLength(static_cast<unsigned char>(text[i]));
    if (n > text.size() - i) n = text.size() - i;
    const std::string_view one = text.substr(i, n);
    i += n;
    if (!IsValidUtf8(one)) continue;
    if (chars + 1 == kMaxRejectionReasonChars && i < text.size()) {
      out += kEllipsis;
      break;
    }
    out += one;
    ++chars;
  }
  return std::string(TrimBlanks(out));
}

std::string Tidy(std::string text) {
  return Clip(DropLabel(std::move(text)));
}

struct JsonPut {
  void operator()(json_object* o) const { json_object_put(o); }
};

std::string FromJson(std::string_view json) {
  std::unique_ptr<json_tokener, decltype(&json_tokener_free)> tok(json_tokener_new_ex(16),
                                                                  &json_tokener_free);
  if (!tok) return {};
  json_tokener_set_flags(tok.get(), JSON_TOKENER_VALIDATE_UTF8);
  std::unique_ptr<json_object, JsonPut> root(
      json_tokener_parse_ex(tok.get(), json.data(), static_cast<int>(json.size())));
  if (!root || !json_object_is_type(root.get(), json_type_object)) return {};
  for (const char* name : {"message", "msg", "errorMsg", "error"}) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(root.get(), name, &value) ||
        !json_object_is_type(value, json_type_string)) {
      continue;
    }
    std::string text = Tidy(VisibleText(std::string_view(
        json_object_get_string(value), static_cast<size_t>(json_object_get_string_len(value)))));
    if (!text.empty()) return text;
  }
  return {};
}

// The text of the last non-empty element with an error class. Linear: the scan goes on after
// each element it has read, and an element's end is looked for within kElementScanBytes.
std::string FromErrorElements(std::string_view html) {
  std::string found;
  size_t i = 0;
  while ((i = html.find('<', i)) != npos) {
    Tag tag;
    const size_t next = ReadTag(html, i, tag);
    if (next == npos) break;
    i = next;
    if (tag.name.empty() || tag.closing) continue;
    if (tag.name == "script" || tag.name == "style") {
      i = FindClosingTag(html, next, tag.name);
      continue;
    }
    if (tag.selfClosing || IsVoidElement(tag.name) || !ClassNamesAnError(tag.classes)) continue;
    // Its end: its own end tag (same-named elements inside counted), else the first end tag of
    // a block (its own end tag was omitted, as HTML allows for <p>), else the scan window's end.
    const size_t window = std::min(html.size(), next + kElementScanBytes);
    size_t end = window;
    size_t foreignClose = npos;
    int depth = 0;
    for (size_t at = html.find('<', next); at != npos && at < window; at = html.find('<', at + 1)) {
      if (tag.name == "p" && OpensABlock(html, at)) {
        end = at;  // a paragraph ends where the next block begins
        break;
      }
      if (TagNamedAt(html, at, tag.name, false)) {
        ++depth;
      } else if (TagNamedAt(html, at, tag.name, true)) {
        if (depth == 0) {
          end = at;
          foreignClose = npos;
          break;
        }
        --depth;
      } else if (foreignClose == npos && ClosesABlock(html, at)) {
        foreignClose = at;
      }
    }
    if (end == window && foreignClose != npos) end = foreignClose;
    std::string text = Tidy(VisibleText(html.substr(next, end - next)));
    if (!text.empty()) found = std::move(text);
    i = end;
  }
  return found;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `count` hex digits at `at`, or -1.
long HexAt(std::string_view text, size_t at, size_t count) {
  if (at > text.size() || text.size() - at < count) return -1;
  long value = 0;
  for (size_t k = 0; k < count; ++k) {
    const int v = HexValue(text[at + k]);
    if (v < 0) return -1;
    value = value * 16 + v;
  }
  return value;
}

void AppendCodePoint(std::string& out, long cp) {
  if (cp <= 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  AppendUtf8(out, static_cast<uint32_t>(cp));
}

// A script string literal whose opening quote is at `at`. `end` becomes the position after what
// was read; false when it is not closed on its line within kAlertLiteralBytes.
bool ReadScriptLiteral(std::string_view text, size_t at, std::string& out, size_t& end) {
  const char quote = text[at];
  const size_t limit = std::min(text.size(), at + 1 + kAlertLiteralBytes);
  size_t i = at + 1;
  while (i < limit) {
    const char c = text[i];
    if (c == quote) {
      end = i + 1;
      return true;
    }
    if ((c == '\n' || c == '\r') && quote != '`') break;
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= limit) break;
    const char e = text[i + 1];
    i += 2;
    switch (e) {
      case 'n':
      case 'r':
      case 't':
        out += ' ';
        break;
      case '\r':
      case '\n':
        break;  // a line continued
      case 'x': {
        const long v = HexAt(text, i, 2);
        if (v >= 0) {
          AppendCodePoint(out, v);
          i += 2;
        }
        break;
      }
      case 'u': {
        long v = HexAt(text, i, 4);
        if (v < 0) break;
        i += 4;
        if (v >= 0xD800 && v <= 0xDBFF && HasWordAt(text, i, "\\u")) {
          const long low = HexAt(text, i + 2, 4);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
          }
        }
        AppendCodePoint(out, v);
        break;
      }
      default:
        out += e;
    }
  }
  end = i;
  return false;
}

// The first alert(...) given a string literal with something to say.
std::string FromAlert(std::string_view text) {
  size_t i = 0;
  while ((i = text.find("alert", i)) != npos) {
    i += 5;
    size_t at = i;
    while (at < text.size() && IsHtmlSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '(') continue;
    ++at;
    while (at < text.size() && IsHtmlSpace(text[at])) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'' && text[at] != '`')) continue;
    std::string literal;
    size_t end = at;
    const bool closed = ReadScriptLiteral(text, at, literal, end);
    i = end;
    if (!closed) continue;
    std::string reason = Tidy(OneLine(literal));
    if (!reason.empty()) return reason;
  }
  return {};
}

}  // namespace

std::string ReadRejectionReason(std::string_view answerUtf8) {
  const std::string_view answer = answerUtf8.substr(0, kRejectionScanBytes);
  const std::string_view trimmed = TrimBlanks(answer);
  if (!trimmed.empty() && trimmed.front() == '{') {
    if (std::string reason = FromJson(trimmed); !reason.empty()) return reason;
  }
  if (std::string reason = FromErrorElements(answer); !reason.empty()) return reason;
  return FromAlert(answer);
}

}  // namespace orvanta

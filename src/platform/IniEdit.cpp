#include "platform/IniEdit.h"

#include <algorithm>

#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

std::string OneLine(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

struct Line {
  std::string_view raw;  // without its '\n'; a '\r' before it stays here
  enum Kind { kOther, kSection, kKey } kind = kOther;
  bool inSection = false;  // a key line of a wanted section, or such a section's header
  std::string key;         // lower case, for kKey
};

// Splits at '\n' (a GBK trail byte is never '\n'); the last piece may be empty.
std::vector<Line> Lines(std::string_view text, bool utf8, std::string_view wanted) {
  std::vector<Line> lines;
  bool inSection = false;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    Line line;
    line.raw =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // The reader drops a byte order mark before it decodes, GBK files included.
    const std::string_view bytes = lines.empty() ? StripUtf8Bom(line.raw) : line.raw;
    const std::string decoded = utf8 ? std::string(bytes) : GbkToUtf8(bytes);
    const std::string_view view = TrimBlanks(decoded);
    if (!view.empty() && view.front() == '[') {
      const size_t close = view.find(']');
      inSection = close != std::string_view::npos &&
                  LowerAscii(TrimBlanks(view.substr(1, close - 1))) == wanted;
      line.kind = Line::kSection;
      line.inSection = inSection;
    } else if (!view.empty() && view.front() != ';' && view.front() != '#') {
      const size_t eq = view.find('=');
      if (eq != std::string_view::npos) {
        line.kind = Line::kKey;
        line.inSection = inSection;
        line.key = LowerAscii(TrimBlanks(view.substr(0, eq)));
      }
    }
    lines.push_back(std::move(line));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// The key line `raw` with `value` (already in the file's encoding) after its "=".
std::string Rewritten(std::string_view raw, std::string_view value) {
  const bool cr = !raw.empty() && raw.back() == '\r';
  if (cr) raw.remove_suffix(1);
  const size_t eq = raw.find('=');
  size_t valueStart = eq + 1;
  while (valueStart < raw.size() && (raw[valueStart] == ' ' || raw[valueStart] == '\t'))
    ++valueStart;
  const std::string_view old = TrimBlanks(raw.substr(valueStart));
  const bool quoted = old.size() >= 2 && old.front() == '"' && old.back() == '"';
  std::string out(raw.substr(0, valueStart));
  out += quoted ? "\"" + std::string(value) + "\"" : std::string(value);
  if (cr) out += '\r';
  return out;
}

}  // namespace

std::string EditIniText(std::string_view text, std::string_view section,
                        const std::vector<IniEdit>& edits) {
  const bool utf8 = IsValidUtf8(text);
  const std::string wanted = LowerAscii(TrimBlanks(section));
  std::vector<Line> lines = Lines(text, utf8, wanted);
  const size_t firstBreak = text.find('\n');
  const std::string eol =
      firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r'
          ? "\r\n"
          : "\n";
  auto encode = [&](std::string_view value) {
    const std::string line = OneLine(value);
    return utf8 ? line : Utf8ToGbk(line);
  };

  std::vector<std::string> replaced(lines.size());
  std::vector<bool> changed(lines.size(), false);
  std::vector<std::string> missing;
  for (const IniEdit& edit : edits) {
    const std::string key = LowerAscii(TrimBlanks(edit.key));
    bool found = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind != Line::kKey || !lines[i].inSection || lines[i].key != key) continue;
      replaced[i] = Rewritten(lines[i].raw, encode(edit.value));
      changed[i] = true;
      found = true;
    }
    if (!found && edit.addWhenMissing)
      missing.push_back(std::string(TrimBlanks(edit.key)) + "=" + encode(edit.value));
  }

  // Where missing keys go: after the last key line of the last wanted section, else after its
  // header; npos when the text has no such section.
  size_t insertAfter = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind == Line::kSection && lines[i].inSection) insertAfter = i;
    if (lines[i].kind == Line::kKey && lines[i].inSection) insertAfter = i;
  }

  std::string out;
  out.reserve(text.size() + 64 * missing.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    out += changed[i] ? std::string_view(replaced[i]) : lines[i].raw;
    const bool last = i + 1 == lines.size();
    if (i == insertAfter && !missing.empty()) {
      // The line's own break (or one, at the end of a text that lacked it), then the keys.
      out += last ? eol : "\n";
      for (size_t k = 0; k < missing.size(); ++k) {
        out += missing[k];
        if (!last || k + 1 < missing.size()) out += eol;
      }
      if (!last) continue;
      break;
    }
    if (!last) out += '\n';
  }
  if (insertAfter == std::string::npos && !missing.empty()) {
    if (!out.empty() && out.back() != '\n') out += eol;
    if (!out.empty()) out += eol;
    out += "[" + std::string(TrimBlanks(section)) + "]" + eol;
    for (const std::string& line : missing) out += line + eol;
  }
  // A GBK file whose only bytes that are not UTF-8 sat in a replaced value would now be read as
  // UTF-8, and its other GBK text would change meaning: it is written as the UTF-8 text the
  // reader saw instead.
  const std::string_view body = StripUtf8Bom(out);
  if (!utf8 && IsValidUtf8(body) && std::any_of(body.begin(), body.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80;
      })) {
    return out.substr(0, out.size() - body.size()) + GbkToUtf8(body);
  }
  return out;
}

}  // namespace orvanta

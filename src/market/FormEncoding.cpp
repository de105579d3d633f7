#include "market/FormEncoding.h"

#include <algorithm>
#include <cctype>

#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

std::string NormalizeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // Skips the LF of a CR LF pair, which would otherwise be written as a second break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Decodes one UTF-8 sequence at `i`; returns its length (1 for an invalid byte, code point -1).
size_t NextCodePoint(std::string_view s, size_t i, long& codePoint) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len = Utf8LeadLength(c);
  // The length is checked first because substr would silently shorten a sequence cut off by the
  // end of the text.
  if (len > s.size() - i || !IsValidUtf8(s.substr(i, len))) {
    codePoint = -1;
    return 1;
  }
  if (len == 1) {
    codePoint = c;
  } else {
    // The mask drops the lead byte's length bits. For E4 B8 AD, `len` is 3 and the mask 0x0F,
    // leaving 4; the loop then gives 0x138 and 0x4E2D.
    codePoint = c & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; ++k) codePoint = (codePoint << 6) | (s[i + k] & 0x3F);
  }
  return len;
}

}  // namespace

std::string ToGbkWithReferences(std::string_view utf8) {
  std::string whole = Utf8ToGbk(utf8);
  // The converter writes "?" for what it cannot map: when the count of "?" did not grow, every
  // character mapped and the fast result stands.
  if (std::count(whole.begin(), whole.end(), '?') == std::count(utf8.begin(), utf8.end(), '?')) {
    return whole;
  }
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    long cp = 0;
    size_t len = NextCodePoint(utf8, i, cp);
    std::string_view piece = utf8.substr(i, len);
    if (cp < 0x80) {
      // An invalid byte arrives as -1, which also passes the test above, and is written as "?".
      out += cp < 0 ? '?' : static_cast<char>(cp);
    } else {
      std::string gbk = Utf8ToGbk(piece);
      // A real "?" is ASCII and was handled above, so here it can only mean an unmapped character.
      // U+0E01, for example, becomes "&#3585;".
      if (gbk == "?") {
        out += "&#" + std::to_string(cp) + ";";
      } else {
        out += gbk;
      }
    }
    i += len;
  }
  return out;
}

FormCharset FormCharsetFromLabel(std::string_view label) {
  std::string lower;
  for (char c : label) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* gbk : {"gbk", "gb2312", "gb18030", "x-gbk", "cp936", "windows-936", "chinese",
                          "csgb2312", "gb_2312-80"}) {
    if (lower == gbk) return FormCharset::Gbk;
  }
  // An empty or unknown label ends here as well.
  return FormCharset::Utf8;
}

std::string FormUrlEncode(std::string_view utf8, FormCharset charset) {
  std::string normalized = NormalizeLineBreaks(utf8);
  std::string bytes = charset == FormCharset::Gbk ? ToGbkWithReferences(normalized) : normalized;
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      AppendPercentByte(out, c);
    }
  }
  return out;
}

std::string EncodeFormBody(const std::vector<FormEntry>& entries, FormCharset charset) {
  std::string body;
  for (const auto& [name, value] : entries) {
    if (!body.empty()) body += '&';
    body += FormUrlEncode(name, charset);
    body += '=';
    body += FormUrlEncode(value, charset);
  }
  return body;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentDecodeBytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      // Both digits must lie inside the text; a "%4" at the end is copied unchanged.
      bytes += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      // Decoded output is not scanned again, so "%2541" gives "%41" and not "A".
      i += 2;
    } else {
      bytes += c;
    }
  }
  return bytes;
}

namespace {

// Percent-decoded bytes as UTF-8 text, read in the body's charset.
std::string FromCharset(std::string bytes, FormCharset charset) {
  if (charset == FormCharset::Gbk) return GbkToUtf8(bytes);
  // UTF-8 that is not valid is read as GBK would replace it: one U+FFFD per bad byte.
  if (IsValidUtf8(bytes)) return bytes;
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = Utf8LeadLength(static_cast<unsigned char>(bytes[i]));
    if (len <= bytes.size() - i && IsValidUtf8(std::string_view(bytes).substr(i, len))) {
      out.append(bytes, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so good text after a broken sequence survives: E4 B8 41 gives
      // two U+FFFD and "A".
      ++i;
    }
  }
  return out;
}

}  // namespace

std::vector<FormEntry> SplitFormBody(std::string_view body) {
  std::vector<FormEntry> entries;
  size_t from = 0;
  // `from` may equal the size, which yields an empty piece that is skipped; the next step passes
  // the end and stops the loop. "a=1&&b" gives ("a", "1") and ("b", "").
  while (from <= body.size()) {
    size_t amp = body.find('&', from);
    if (amp == std::string_view::npos) amp = body.size();
    const std::string_view piece = body.substr(from, amp - from);
    if (!piece.empty()) {
      const size_t eq = piece.find('=');
      // Cutting comes before unescaping, so an escaped "%26" or "%3D" stays part of the data. Only
      // the first "=" divides: "k=a=b" has the value "a=b".
      entries.emplace_back(
          PercentDecodeBytes(piece.substr(0, eq)),
          eq == std::string_view::npos ? std::string() : PercentDecodeBytes(piece.substr(eq + 1)));
    }
    from = amp + 1;
  }
  return entries;
}

std::vector<FormEntry> DecodeFormBody(std::string_view body, FormCharset charset) {
  std::vector<FormEntry> entries = SplitFormBody(body);
  // The charset is applied to whole unescaped fields because one character may span several "%XX"
  // bytes.
  for (auto& [name, value] : entries) {
    name = FromCharset(std::move(name), charset);
    value = FromCharset(std::move(value), charset);
  }
  return entries;
}

}  // namespace orvanta

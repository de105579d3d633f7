#include "platform/Encoding.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace orvanta {
namespace {

// Length of the UTF-8 sequence starting at p (1 when it is not a valid sequence).
size_t Utf8SequenceLength(const char* p, size_t left) {
  size_t len = Utf8LeadLength(static_cast<unsigned char>(*p));
  if (len > left || !IsValidUtf8(std::string_view(p, len))) return 1;
  return len;
}

// Runs iconv over the whole input with one descriptor. On an invalid or unmappable sequence it
// emits `replacement` and skips that sequence (one byte, or one UTF-8 character when the source
// is UTF-8), so the conversion always terminates with a full result.
std::string Convert(std::string_view in, const char* to, const char* from,
                    std::string_view replacement, bool fromUtf8) {
  std::string out;
  if (in.empty()) return out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t used = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: replace the offending sequence and go on.
    if (out.size() - used < replacement.size() + 8) out.resize(out.size() * 2 + 16);
    out.replace(used, replacement.size(), replacement);
    used += replacement.size();
    size_t skip = fromUtf8 ? Utf8SequenceLength(src, srcLeft) : 1;
    src += skip;
    srcLeft -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(used);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  // CP936 is GBK plus the euro sign at 0x80, as the platform decoder behaves.
  return Convert(gbk, "UTF-8", "CP936", "\xEF\xBF\xBD", false);
}

std::string Utf8ToGbk(std::string_view utf8) {
  return Convert(utf8, "CP936", "UTF-8", "?", true);
}

bool IsValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string_view StripUtf8Bom(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return bytes;
}

std::string DecodeTextFile(std::string_view bytes) {
  // A byte order mark alone does not make a file UTF-8: a GBK file saved behind one must not let
  // invalid UTF-8 into the program.
  std::string_view body = StripUtf8Bom(bytes);
  if (IsValidUtf8(body)) return std::string(body);
  return GbkToUtf8(body);
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

size_t GbkLength(std::string_view utf8) {
  return Utf8ToGbk(utf8).size();
}

}  // namespace orvanta

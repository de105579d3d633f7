// Text encodings at the program's byte boundaries: GBK (code page 936) <-> UTF-8.
//
// Inside the program text is UTF-8; GBK applies where bytes matter (form bodies, marketplace
// pages, the ping body, byte counts that rules measure in GBK). Conversion goes through iconv.
// Thread-safe: every call opens its own conversion descriptor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta {

// Decodes GBK bytes to UTF-8. Bytes that are not valid GBK are replaced by U+FFFD, so untrusted
// pages never make this fail.
[[nodiscard]] std::string GbkToUtf8(std::string_view gbk);

// Encodes UTF-8 text as GBK. Characters GBK cannot hold become "?"; invalid UTF-8 bytes too.
[[nodiscard]] std::string Utf8ToGbk(std::string_view utf8);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
[[nodiscard]] bool IsValidUtf8(std::string_view bytes);

// Drops a leading UTF-8 byte order mark, if present.
[[nodiscard]] std::string_view StripUtf8Bom(std::string_view bytes);

// Decodes a text file's bytes: UTF-8 when they are valid UTF-8 (BOM dropped), otherwise GBK.
[[nodiscard]] std::string DecodeTextFile(std::string_view bytes);

// Length of the UTF-8 sequence that `lead` starts, judged by that byte alone (1 for ASCII and for
// a byte that cannot start a sequence). Callers check validity themselves where it matters.
[[nodiscard]] constexpr size_t Utf8LeadLength(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Appends the code point `cp` (at most 0x10FFFF; callers replace surrogates first) as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);

// Length of the text in GBK bytes (the unit in which several rules count).
[[nodiscard]] size_t GbkLength(std::string_view utf8);

}  // namespace orvanta

#include "titles/GbkFit.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace orvanta {
namespace {

// One bit per code point of the Basic Multilingual Plane: set when GBK has it.
using Table = std::array<uint64_t, 0x10000 / 64>;

void Set(Table& table, uint32_t cp) {
  table[cp >> 6] |= uint64_t{1} << (cp & 63);
}

bool Has(const Table& table, uint32_t cp) {
  return (table[cp >> 6] >> (cp & 63)) & 1;
}

// Asks the same converter the form encoding uses, once per code point. GBK holds nothing beyond
// the Basic Multilingual Plane, so the table covers every character it can carry.
Table BuildTable() {
  Table table{};
  for (uint32_t cp = 0; cp < 0x80; ++cp) Set(table, cp);
  iconv_t cd = iconv_open("CP936", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without the converter no form can be encoded at all; marking every title would only hide
    // that behind a sea of warnings.
    table.fill(~uint64_t{0});
    return table;
  }
  for (uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // no characters: never set
    char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF), 0, 0};
    char out[8];
    char* src = in;
    char* dst = out;
    size_t srcLeft = sizeof in;
    size_t dstLeft = sizeof out;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0)
      Set(table, cp);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return table;
}

const Table& GbkTable() {
  static const Table table = BuildTable();
  return table;
}

// The first character at or after `p` without a GBK form (or an invalid byte), `end` when there
// is none; `length` is its length in bytes (1 for an invalid byte).
const unsigned char* FindLacking(const unsigned char* p, const unsigned char* end,
                                 size_t& length) {
  const Table& table = GbkTable();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      // Runs of ASCII (titles with model numbers, English words) go eight bytes at a time.
      while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080ull) break;
        p += 8;
      }
      continue;
    }
    length = 1;
    uint32_t cp;
    if ((c & 0xF0) == 0xE0) {  // three bytes: nearly every Chinese character
      if (end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return p;
      cp = (uint32_t{c & 0x0Fu} << 12) | (uint32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
      if (cp < 0x800) return p;  // overlong: not valid UTF-8
      length = 3;
    } else if ((c & 0xE0) == 0xC0) {
      if (end - p < 2 || (p[1] & 0xC0) != 0x80) return p;
      cp = (uint32_t{c & 0x1Fu} << 6) | (p[1] & 0x3Fu);
      if (cp < 0x80) return p;
      length = 2;
    } else {
      // Four bytes (beyond the Basic Multilingual Plane, no GBK form) or no lead byte at all.
      if ((c & 0xF8) == 0xF0 && c <= 0xF4 && end - p >= 4 && (p[1] & 0xC0) == 0x80 &&
          (p[2] & 0xC0) == 0x80 && (p[3] & 0xC0) == 0x80)
        length = 4;
      return p;
    }
    if (!Has(table, cp)) return p;  // surrogates are never set
    p += length;
  }
  return end;
}

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

bool FitsGbk(std::string_view utf8) {
  size_t length = 0;
  return FindLacking(Bytes(utf8), Bytes(utf8) + utf8.size(), length) == Bytes(utf8) + utf8.size();
}

std::string FirstCharLackingGbk(std::string_view utf8) {
  const unsigned char* begin = Bytes(utf8);
  const unsigned char* end = begin + utf8.size();
  size_t length = 0;
  const unsigned char* at = FindLacking(begin, end, length);
  if (at == end) return {};
  // A lone byte is not a character to show; only a whole sequence is valid UTF-8 here.
  if (length == 1) return "\xEF\xBF\xBD";
  return std::string(utf8.substr(size_t(at - begin), length));
}

std::string WithoutCharsLackingGbk(std::string_view utf8) {
  const unsigned char* begin = Bytes(utf8);
  const unsigned char* end = begin + utf8.size();
  std::string out;
  out.reserve(utf8.size());
  const unsigned char* p = begin;
  while (p < end) {
    size_t length = 0;
    const unsigned char* at = FindLacking(p, end, length);
    out.append(utf8.substr(size_t(p - begin), size_t(at - p)));
    if (at == end) break;
    p = at + length;
  }
  return out;
}

}  // namespace orvanta

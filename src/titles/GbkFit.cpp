#include "titles/GbkFit.h"

#include <iconv.h>

#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/Encoding.h"

namespace orvanta {
namespace {

using Table = std::bitset<0x10000>;  // one bit per code point of the Basic Multilingual Plane

// Asks the same converter the form encoding uses, once per code point. GBK holds nothing beyond
// the Basic Multilingual Plane, so the table covers every character it can carry.
std::unique_ptr<Table> BuildTable() {
  auto table = std::make_unique<Table>();
  for (uint32_t cp = 0; cp < 0x80; ++cp) table->set(cp);
  iconv_t cd = iconv_open("CP936", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without the converter no form can be encoded at all; marking every title would only hide
    // that behind a sea of warnings.
    table->set();
    return table;
  }
  for (uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF), 0, 0};
    char out[8];
    char* src = in;
    char* dst = out;
    size_t srcLeft = sizeof in;
    size_t dstLeft = sizeof out;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0)
      table->set(cp);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return table;
}

const Table& GbkTable() {
  static const std::unique_ptr<Table> table = BuildTable();
  return *table;
}

}  // namespace

bool FitsGbk(std::string_view utf8) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  const Table* table = nullptr;
  while (p < end) {
    if (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if ((word & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const size_t len = Utf8LeadLength(*p);
    // A lone continuation byte (length 1), anything beyond the Basic Multilingual Plane
    // (length 4) and a cut sequence have no GBK form.
    if (len < 2 || len > 3 || static_cast<size_t>(end - p) < len) return false;
    uint32_t cp = *p & (len == 2 ? 0x1F : 0x0F);
    for (size_t k = 1; k < len; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (cp < (len == 2 ? 0x80u : 0x800u)) return false;  // overlong: not valid UTF-8
    if (!table) table = &GbkTable();
    if (!table->test(cp)) return false;  // surrogates are never set
    p += len;
  }
  return true;
}

}  // namespace orvanta

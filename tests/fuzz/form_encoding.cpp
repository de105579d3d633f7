// The browser-exact form encoding of captured offer forms (market/FormEncoding). Fields: the
// charset label, then name and value texts in turn.
//
// Properties: the body holds only the characters a urlencoded body may hold, and decoding it
// (by hand and through DecodeFormBody) gives back every name and value: line breaks as CR LF, and
// in GBK the characters GBK lacks as "&#N;" references. DecodeFormBody takes the raw input too.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "market/FormEncoding.h"
#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace {

std::string CrLf(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += "\r\n";
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "&#N;" references back into UTF-8 characters.
std::string ResolveReferences(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t end = text.find(';', i);
    const bool reference =
        text.compare(i, 2, "&#") == 0 && end != std::string_view::npos && end - i > 2 &&
        end - i <= 9 &&
        text.substr(i + 2, end - i - 2).find_first_not_of("0123456789") == std::string_view::npos;
    if (reference) {
      long cp = std::stol(std::string(text.substr(i + 2, end - i - 2)));
      if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
      } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      }
      out += static_cast<char>(0x80 | (cp & 0x3F));
      i = end + 1;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = orvanta::fuzz::Fields(orvanta::fuzz::AsText(data, size), 1);
  const orvanta::FormCharset charset = orvanta::FormCharsetFromLabel(f[0]);
  std::vector<orvanta::FormEntry> entries;
  for (size_t i = 1; i < f.size(); i += 2) {
    entries.emplace_back(std::string(f[i]), i + 1 < f.size() ? std::string(f[i + 1]) : "");
  }
  const std::string body = orvanta::EncodeFormBody(entries, charset);
  for (unsigned char c : body) {
    FUZZ_CHECK(std::isalnum(c) ||
               std::string_view("*-._+%&=").find(static_cast<char>(c)) != std::string_view::npos);
  }

  (void)orvanta::DecodeFormBody(orvanta::fuzz::AsText(data, size), charset);
  const std::vector<orvanta::FormEntry> decoded = orvanta::DecodeFormBody(body, charset);
  const std::vector<std::string> pairs = orvanta::SplitText(body, "&");
  FUZZ_CHECK(pairs.size() == entries.size());
  // An entry whose name and value are both empty encodes as "=", still a pair.
  FUZZ_CHECK(decoded.size() == entries.size());
  for (size_t k = 0; k < pairs.size(); ++k) {
    const size_t eq = pairs[k].find('=');
    FUZZ_CHECK(eq != std::string::npos);
    const std::string parts[2] = {pairs[k].substr(0, eq), pairs[k].substr(eq + 1)};
    const std::string* originals[2] = {&entries[k].first, &entries[k].second};
    for (int j = 0; j < 2; ++j) {
      const std::string& original = *originals[j];
      // Texts from a page are valid UTF-8 (they come from JavaScript strings); a text holding
      // "&#" already is ambiguous after encoding, as it is in the browser.
      if (!orvanta::IsValidUtf8(original) || original.find("&#") != std::string::npos) continue;
      const std::string bytes = orvanta::fuzz::PercentDecode(parts[j]);
      const std::string& read = j == 0 ? decoded[k].first : decoded[k].second;
      if (charset == orvanta::FormCharset::Utf8) {
        FUZZ_CHECK(bytes == CrLf(original));
        FUZZ_CHECK(read == CrLf(original));
      } else {
        FUZZ_CHECK(ResolveReferences(orvanta::GbkToUtf8(bytes)) == CrLf(original));
        FUZZ_CHECK(ResolveReferences(read) == CrLf(original));
      }
    }
  }
  return 0;
}

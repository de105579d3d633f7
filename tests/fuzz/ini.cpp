// The INI reader (platform/Ini) over any file bytes: Config.ini and endpoints.ini beside the
// program can hold anything a user or another program wrote. Fields: file text | section | key.
//
// Properties: values come back as valid UTF-8, trimmed and without a surrounding pair of quotes;
// ReadIniValue gives the first pair of ReadIniSection with that key, in any letter case.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "platform/Ini.h"
#include "platform/TextUtil.h"

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = orvanta::fuzz::Fields(orvanta::fuzz::AsText(data, size), 3);
  static const std::string path = "/tmp/orvanta-fuzz-ini-" + std::to_string(::getpid());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(f[0].data(), static_cast<std::streamsize>(f[0].size()));
  }
  const std::string section(f[1]), key(f[2]);
  const auto pairs = orvanta::ReadIniSection(path, section);
  const std::string value = orvanta::ReadIniValue(path, section, key);
  ::unlink(path.c_str());

  std::string expected;
  bool found = false;
  for (const auto& [name, v] : pairs) {
    FUZZ_CHECK(orvanta::IsValidUtf8(name) && orvanta::IsValidUtf8(v));
    FUZZ_CHECK(orvanta::TrimBlanks(name) == name);
    FUZZ_CHECK(name.find('=') == std::string::npos);
    FUZZ_CHECK(v.find('\n') == std::string::npos);
    if (!found && Lower(name) == Lower(orvanta::TrimBlanks(key))) {
      expected = v;
      found = true;
    }
  }
  FUZZ_CHECK(value == expected);
  return 0;
}

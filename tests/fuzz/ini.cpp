// The INI reader (platform/Ini) over any file bytes: Config.ini and endpoints.ini beside the
// program can hold anything a user or another program wrote. Fields: file text | section | key.
//
// Properties: values come back as valid UTF-8, trimmed and without a surrounding pair of quotes;
// ReadIniValue gives the first pair of ReadIniSection with that key, in any letter case. An
// edit (platform/IniEdit) of a plain key reads back as written, and the section's other pairs
// stay as they were, in their order.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/Encoding.h"
#include "platform/Ini.h"
#include "platform/IniEdit.h"
#include "platform/TextUtil.h"

namespace {

bool Plain(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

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
  WriteFile(path, f[0]);
  const std::string section(f[1]), key(f[2]);
  const auto pairs = orvanta::ReadIniSection(path, section);
  const std::string value = orvanta::ReadIniValue(path, section, key);
  std::vector<std::pair<std::string, std::string>> editedPairs;
  std::string editedValue;
  const bool editable = Plain(section) && Plain(key) && f[0].size() < (1u << 20);
  if (editable) {
    WriteFile(path, orvanta::EditIniText(f[0], section, {{key, "v.test"}}));
    editedPairs = orvanta::ReadIniSection(path, section);
    editedValue = orvanta::ReadIniValue(path, section, key);
  }
  ::unlink(path.c_str());

  if (editable) {
    FUZZ_CHECK(editedValue == "v.test");
    auto others = [&](std::vector<std::pair<std::string, std::string>> list) {
      std::erase_if(list, [&](const auto& kv) { return Lower(kv.first) == Lower(key); });
      return list;
    };
    FUZZ_CHECK(others(editedPairs) == others(pairs));
  }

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

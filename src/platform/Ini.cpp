#include "platform/Ini.h"

#include <fstream>
#include <iterator>

#include "platform/Encoding.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

constexpr std::streamoff kMaxIniBytes = 1 << 20;

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // A failed `tellg` gives -1; such a file reads as empty text, just like a missing one.
  if (size < 0 || size > kMaxIniBytes) return {};
  in.seekg(0);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ReadIniSection(const std::string& path,
                                                                const std::string& section) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string text = DecodeTextFile(ReadSmallFile(path));
  const std::string wanted = LowerAscii(TrimBlanks(section));
  bool inSection = false;
  for (std::string_view raw : SplitTextViews(text, "\n")) {
    std::string_view line = TrimBlanks(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      inSection = close != std::string_view::npos &&
                  LowerAscii(TrimBlanks(line.substr(1, close - 1))) == wanted;
      continue;
    }
    if (!inSection) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view value = TrimBlanks(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    out.emplace_back(std::string(TrimBlanks(line.substr(0, eq))), std::string(value));
  }
  return out;
}

std::string ReadIniValue(const std::string& path, const std::string& section,
                         const std::string& key) {
  const std::string wanted = LowerAscii(TrimBlanks(key));
  for (const auto& [name, value] : ReadIniSection(path, section)) {
    if (LowerAscii(name) == wanted) return value;
  }
  return {};
}

}  // namespace orvanta

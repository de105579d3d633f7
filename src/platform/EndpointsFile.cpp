/*
 * Reads the known endpoint settings from the INI file and writes edited ones back. Saving loads
 * the existing text, turns the values into edits and hands the edited whole to the atomic writer,
 * whose result becomes the answer. An obstacle to reading returns before that write, since text
 * built from a partial read would replace the real content.
 */
#include "platform/EndpointsFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/AtomicFile.h"
#include "platform/Ini.h"
#include "platform/IniEdit.h"

namespace orvanta {
namespace {

// The reader's own limit: a bigger file reads as empty, and writing it back would lose it.
constexpr std::streamoff kMaxFileBytes = 1 << 20;

}  // namespace

std::map<std::string, std::string> ReadEndpointsFileValues(const std::string& path) {
  std::map<std::string, std::string> values;
  for (const auto& [key, value] : ReadIniSection(path, kEndpointsSection)) {
    const std::string name = EndpointName(key);
    // Keys that differ only in letter case share one entry, and the one read later overwrites the
    // earlier.
    if (!name.empty()) values[name] = value;
  }
  return values;
}

std::string SaveEndpointsFile(const std::string& path,
                              const std::vector<std::pair<std::string, std::string>>& values,
                              const Endpoints& defaults) {
  std::string text;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (st.st_size > kMaxFileBytes) return "文件 " + path + " 超过 1 MB，未作修改";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "无法读取 " + path + "（" + FileErrorText(errno) + "），未作修改";
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return "无法读取 " + path + "，未作修改";
  } else if (errno != ENOENT) {
    return "无法读取 " + path + "（" + FileErrorText(errno) + "）";
  }
  std::vector<IniEdit> edits;
  for (const auto& [name, value] : values) {
    // The last field allows adding a key the file lacks: a BaiduPingHost equal to its default is
    // not added, a different host is.
    edits.push_back({name, value, value != EndpointValue(defaults, name)});
  }
  return WriteFileAtomically(path, EditIniText(text, kEndpointsSection, edits));
}

}  // namespace orvanta

// A small INI reader for the files beside the program (Config.ini, endpoints.ini).
//
// Lines "[section]" open a section; "key=value" lines belong to the last one; lines starting with
// ";" or "#" are comments. Section and key names match in any letter case and the first matching
// key wins. Values are trimmed and lose one pair of surrounding double quotes. The file may be
// UTF-8 (with or without BOM) or GBK; values come back as UTF-8. Files above 1 MB are not read.
// Pure functions, thread-safe.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvanta {

// The value of `key` in `section`; empty when the file, the section or the key is missing.
[[nodiscard]] std::string ReadIniValue(const std::string& path, const std::string& section,
                                       const std::string& key);

// Every key=value pair of `section`, in file order; empty when missing.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> ReadIniSection(
    const std::string& path, const std::string& section);

}  // namespace orvanta

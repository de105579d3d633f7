// Changes values in an INI file's text the way a person would with an editor: only the values
// change; comments, blank lines, unknown keys, other sections, the key order, the byte order mark,
// the line breaks and the file's encoding stay as they were. The reading rules are Ini.h's.
//
// Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

struct IniEdit {
  std::string key;
  std::string value;  // UTF-8; line breaks are dropped (they would end the line)
  // A key the section lacks is added only when this is set.
  bool addWhenMissing = true;
};

// `text` (a whole file's bytes) with every "key=value" line of each edit's key inside every
// `section` (names in any letter case) holding the edit's value. The text before "=" and the
// blanks after it stay; a value that was in double quotes stays in them. A missing key is added
// after the last key line of the last such section, or, without the section, in a new section
// at the end. A file that is not valid UTF-8 is GBK (as the reader takes it), and the new values
// are written in GBK; only when the edit would leave GBK text that now reads as UTF-8 (the old
// values held the only bytes that were not) is the whole text written as the UTF-8 the reader saw.
// New lines end like the text's first line (LF when it has none).
[[nodiscard]] std::string EditIniText(std::string_view text, std::string_view section,
                                      const std::vector<IniEdit>& edits);

}  // namespace orvanta

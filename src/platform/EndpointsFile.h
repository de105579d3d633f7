// The endpoints file ("endpoints.ini", section [Endpoints]) as the settings window reads and
// writes it. Writing edits the values in place (IniEdit.h) and replaces the file atomically
// (AtomicFile.h), so the seller's comments, unknown keys and key order survive and a failed write
// leaves the old file as it was.
//
// Pure functions over the file system, thread-safe.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Endpoints.h"

namespace orvanta {

inline constexpr char kEndpointsFileName[] = "endpoints.ini";
inline constexpr char kEndpointsSection[] = "Endpoints";

// What the file sets, by the field name as Endpoints spells it: the last occurrence of each
// known key, as written (trimmed, one pair of quotes dropped) and not yet validated, so that the
// window can show a hand-made mistake with its reason. Unknown keys are left out; a missing or
// unreadable file gives nothing.
[[nodiscard]] std::map<std::string, std::string> ReadEndpointsFileValues(const std::string& path);

// Writes `values` (field name, value) into the file at `path`, creating it when it does not
// exist. A value the file does not hold yet is added only when it differs from `defaults`, so a
// built-in default stays free to change with a later version. Empty on success; otherwise a
// Chinese reason, and the file is unchanged: also when it exists but cannot be read, or is above
// the reader's 1 MB (it would otherwise lose what it holds).
[[nodiscard]] std::string SaveEndpointsFile(
    const std::string& path, const std::vector<std::pair<std::string, std::string>>& values,
    const Endpoints& defaults);

}  // namespace orvanta

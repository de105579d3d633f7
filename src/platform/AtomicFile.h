// Replacing a small file so that a reader sees either the old bytes or the new ones, never half:
// the bytes go to a temporary file in the same folder (a rename never crosses file systems),
// are flushed to the disk, and the temporary file is renamed over the target. A symbolic link is
// followed, so the file it names is replaced and the link stays. The target keeps its permission
// bits; a new file gets 0644 less the process's umask.
//
// Thread-safe (no shared state); two writers of one path leave one of their versions whole.
#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// Empty on success; otherwise a short Chinese reason (the target is then unchanged and no
// temporary file is left behind).
[[nodiscard]] std::string WriteFileAtomically(const std::string& path, std::string_view bytes);

// The Chinese name of a file-system failure (errno value), e.g. "没有写入权限".
[[nodiscard]] std::string FileErrorText(int error);

}  // namespace orvanta

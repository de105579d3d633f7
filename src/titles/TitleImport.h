// Reading title files (one title per line) and the line rules of the title list.
//
// Encodings, as sellers' files come: UTF-16 (little or big endian) when the file starts with its
// byte order mark, as Windows Notepad saves "Unicode"; otherwise UTF-8 when the bytes are valid
// UTF-8 (a leading byte order mark is dropped), else GBK. Lines end at "\r\n" or at a bare "\n".
// A line that is empty or holds only blanks (spaces, tabs, full-width spaces) is not a title.
// Files that are not text (NUL bytes outside UTF-16, a NUL character inside it), larger than
// kMaxTitleFileBytes, unreadable, or with more titles than the list may still take
// (kMaxTitleRows) are refused with a message and add nothing.
//
// Thread-safety: pure functions over their arguments; ImportTitleFile appends through the
// thread-safe TitleList, in batches, so a view following the list sees the rows arrive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

class TitleList;

// Room for well over two million titles of thirty characters; a bigger file is almost certainly
// not a title list, and reading it would take a good part of the machine's memory.
inline constexpr uint64_t kMaxTitleFileBytes = uint64_t{256} << 20;
// Rows a list may hold after an import. A file within the byte limit can still hold a hundred
// million very short lines, whose rows alone would take gigabytes; five million titles keep the
// program under 1 GB whatever the file looks like.
inline constexpr size_t kMaxTitleRows = 5'000'000;

struct TitleFileResult {
  bool ok = false;
  size_t added = 0;
  std::string error;  // user-facing text when !ok
};

// Splits at "\r\n" and at a bare "\n": an empty text has no pieces, consecutive breaks give
// empty pieces, a final break gives no trailing piece. Pieces are not trimmed.
[[nodiscard]] std::vector<std::string_view> SplitTitleLines(std::string_view text);

// True when a UTF-8 line is empty or holds nothing but spaces, tabs and full-width spaces.
[[nodiscard]] bool IsBlankTitleLine(std::string_view line);

// Decoded text of a title file's bytes (encodings as above), or an error message.
[[nodiscard]] bool DecodeTitleBytes(std::string_view bytes, std::string* text, std::string* error);

// Reads the file at `path` (UTF-8 path) and appends one row per line that is not blank.
[[nodiscard]] TitleFileResult ImportTitleFile(const std::string& path, TitleList& list);

// Appends one row per line of already decoded text that is not blank; returns the rows added.
size_t ImportTitleText(std::string_view text, TitleList& list);

}  // namespace orvanta

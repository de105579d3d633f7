// The title generator: every combination of up to three word lists set into a title pattern
// with the placeholders "【字符1】", "【字符2】" and "【字符3】".
//
// Order and rules: for each word w1 of list 1, for each word w2 of list 2 (when the pattern holds
// 【字符2】 or 【字符3】), for each word w3 of list 3 (when it holds 【字符3】), the title is the
// pattern with every 【字符3】 replaced by w3, then every 【字符1】 by w1, then every 【字符2】 by
// w2 (two lists: 【字符2】 then 【字符1】). Replacement ignores letter case and never rescans
// what it inserted, but a later replacement sees what an earlier one inserted. A list with no
// words counts as one empty word. A pattern with no placeholder generates nothing.
//
// A title is added only when no identical title is in the list or was generated earlier in the
// same run (an exact hash set, not a substring search).
//
// Thread-safety: GenerateTitles runs on the caller's thread (a worker) and appends through the
// thread-safe TitleList in batches; it keeps no state between calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

class TitleList;

inline constexpr std::string_view kWordPlaceholder1 = "【字符1】";
inline constexpr std::string_view kWordPlaceholder2 = "【字符2】";
inline constexpr std::string_view kWordPlaceholder3 = "【字符3】";

// Words of a word-list box: its lines (split at "\r\n" or "\n"; empty lines between words are
// empty words, a final line break gives no trailing word). Not trimmed.
[[nodiscard]] std::vector<std::string> SplitWordList(std::string_view text);

// Replaces every occurrence of `from` (ASCII letters compared without case) by `to`, left to
// right; inserted text is not scanned again.
[[nodiscard]] std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view from,
                                               std::string_view to);

struct TitleGeneratorInput {
  std::string pattern;
  std::vector<std::string> words1, words2, words3;
};

// Generates the titles in order and appends the new ones to `list`. `progress(rowCount)` is
// called after each appended batch. Returns the number of rows added.
size_t GenerateTitles(const TitleGeneratorInput& input, TitleList& list,
                      const std::function<void(size_t rowCount)>& progress = {});

// The titles the pattern yields, in order, before the duplicate test (for tests and previews).
[[nodiscard]] std::vector<std::string> CombineTitles(const TitleGeneratorInput& input);

}  // namespace orvanta

// Small text helpers with the program's fixed conventions. Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

// Splits at `sep`: an empty text has no pieces; consecutive separators give empty pieces; the
// text after the last separator is a piece only when it is not empty. Pieces are not trimmed.
[[nodiscard]] std::vector<std::string> SplitText(std::string_view text, std::string_view sep);
// The same, as views into `text` (no copies; for large lists).
[[nodiscard]] std::vector<std::string_view> SplitTextViews(std::string_view text,
                                                           std::string_view sep);

// Replaces every occurrence of `from` (non-empty) by `to`, scanning left to right; replaced text
// is never scanned again.
[[nodiscard]] std::string ReplaceAll(std::string_view text, std::string_view from,
                                     std::string_view to);

// A blank: space, tab, CR or LF (what TrimBlanks removes).
[[nodiscard]] constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// HTML's white space: a blank or a form feed.
[[nodiscard]] constexpr bool IsHtmlSpace(char c) {
  return IsBlank(c) || c == '\f';
}

// ASCII letters to lower case; every other byte (UTF-8 and GBK included) stays. Independent of
// the process locale, which Qt sets from the environment.
[[nodiscard]] constexpr char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
[[nodiscard]] std::string LowerAscii(std::string_view text);

// Appends `byte` as "%XX" (upper-case hex digits).
void AppendPercentByte(std::string& out, unsigned char byte);
// Percent-encodes every byte but ASCII letters, digits and the characters of `keep`.
[[nodiscard]] std::string PercentEncode(std::string_view text, std::string_view keep);

// Removes blanks, tabs, CR and LF from both ends.
[[nodiscard]] std::string_view TrimBlanks(std::string_view text);

// The UTF-8 full-width (ideographic) space U+3000.
inline constexpr std::string_view kUtf8FullWidthSpace = "\xE3\x80\x80";
// True when the text holds nothing but blanks, tabs, CR, LF and `fullWidth` spaces (an empty text
// too). `fullWidth` is the full-width space in the text's encoding (GBK and UTF-8 agree on the
// rest); the text is read from its start, so a GBK trail byte is never taken for a lead.
[[nodiscard]] bool IsBlankText(std::string_view text,
                               std::string_view fullWidth = kUtf8FullWidthSpace);

// Integer read the way an edit box is read: the decimal number at the start (after blanks, with
// an optional sign); 0 when the text is not a number or is out of range.
[[nodiscard]] int ToIntOrZero(std::string_view text);

// 1-based position of `needle` in `text` at or after 1-based `from`; -1 when absent.
[[nodiscard]] long FindText(std::string_view text, std::string_view needle, long from = 1);

}  // namespace orvanta

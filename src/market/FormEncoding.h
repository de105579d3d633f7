// The form data set of a submitted HTML form, serialised as a browser sends it with
// enctype application/x-www-form-urlencoded.
//
// Rules (as Chromium applies them): line breaks in names and values become CR LF; every character
// is encoded in the form's charset; a character that charset cannot hold becomes "&#N;" (N its
// code point in decimal) before encoding; then every byte outside [A-Za-z0-9*-._] is written as
// %XX (upper-case hex) and a space as "+"; pairs are "name=value" joined by "&".
//
// Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta {

enum class FormCharset { Utf8, Gbk };

using FormEntry = std::pair<std::string, std::string>;  // UTF-8 name and value

// The charset a form is encoded in, from a document's or form's charset label ("GBK", "gb2312",
// "UTF-8", ...). The GBK family (gbk, gb2312, gb18030, x-gbk, cp936, windows-936) gives Gbk;
// everything else UTF-8.
[[nodiscard]] FormCharset FormCharsetFromLabel(std::string_view label);

// Percent-encodes one UTF-8 text in the charset.
[[nodiscard]] std::string FormUrlEncode(std::string_view utf8, FormCharset charset);

// GBK bytes of a UTF-8 text; characters GBK lacks become "&#N;" as browsers write them.
[[nodiscard]] std::string ToGbkWithReferences(std::string_view utf8);

// The whole body.
[[nodiscard]] std::string EncodeFormBody(const std::vector<FormEntry>& entries,
                                         FormCharset charset);

// "+" as a space and "%XX" as its byte; a "%" not followed by two hex digits stays as it is.
// The bytes are not decoded from any charset. Untrusted input: never fails.
[[nodiscard]] std::string PercentDecodeBytes(std::string_view text);

// The pairs of a body split as a server splits them, in order: at "&" (empty pieces skipped), the
// name up to the first "=" (a piece without "=" is a name with an empty value), each percent-
// decoded to bytes (PercentDecodeBytes), not read in any charset. Untrusted input: never fails.
[[nodiscard]] std::vector<FormEntry> SplitFormBody(std::string_view body);

// The pairs of a body as a server reads them, in order: split at "&" (empty pieces skipped),
// the name up to the first "=" (a piece without "=" is a name with an empty value), "+" read as
// a space, "%XX" as its byte (a "%" not followed by two hex digits stays as it is), then the
// bytes decoded from the charset (GBK bytes that are not valid GBK, and invalid UTF-8, become
// U+FFFD). Untrusted input: never fails.
[[nodiscard]] std::vector<FormEntry> DecodeFormBody(std::string_view body, FormCharset charset);

}  // namespace orvanta

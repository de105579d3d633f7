// The marketplace's own words when it refuses an offer. An answer without the success text often
// says why ("标题信息内容不能为空"); the row should show that rather than "未知！".
//
// Where a refusal carries its message, in the order looked at:
//   - a JSON answer: the string member "message" (or "msg", "errorMsg", "error") of the object;
//   - an HTML page: the text of the last non-empty element whose class names an error (a class
//     token containing "err": err, error, errMsg, msg-error), tags dropped, entities decoded;
//   - a script alert: the first string literal given to alert(...).
// The text comes out on one line (runs of blanks and line breaks become one blank), trimmed, with
// a leading label such as "原因：" dropped (the row already says "[原因]"), and at most
// kMaxRejectionReasonChars characters ("…" marks a cut).
//
// The answer is untrusted: any bytes give a result, only the first kRejectionScanBytes are looked
// at, the work is linear in them, and valid UTF-8 in gives valid UTF-8 out. Pure; thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta {

inline constexpr size_t kMaxRejectionReasonChars = 200;
inline constexpr size_t kRejectionScanBytes = 256 * 1024;

// The reason read from an answer (decoded to UTF-8), or empty when none can be read.
[[nodiscard]] std::string ReadRejectionReason(std::string_view answerUtf8);

}  // namespace orvanta

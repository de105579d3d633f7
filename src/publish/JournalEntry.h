// One entry of the publish journal: what one submission of a run came to, kept so the seller can
// look back at every offer posted under their name (and at every one that failed or may exist
// without an answer). Entries are values; storing them is the journal store's work.
//
// Also the two readings of a marketplace answer that an entry keeps: the excerpt (the start of
// the answer as text, bounded so a million entries stay small) and the offer ID a success answer
// names.
//
// Pure functions on values; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

enum class JournalOutcome {
  kSucceeded,        // 成功: the answer held the success text
  kFailed,           // 失败: refused, or never sent
  kUncertain,        // 不确定: sent, but no complete answer; the offer may exist
  kConfirmedOnList,  // 核对后成功: an earlier uncertain submission found on the offer list
  kUnfinished,       // 未完成: the run paused on this answer (sign-in or verification page)
  kSkipped,          // 已跳过: not posted, the account published the title lately
};

// "成功", "失败", "不确定", "核对后成功", "未完成", "已跳过".
[[nodiscard]] const char* JournalOutcomeText(JournalOutcome outcome);
// The outcome a text names (exactly one of the six), or nullopt.
[[nodiscard]] std::optional<JournalOutcome> JournalOutcomeFromText(std::string_view text);
// 成功 and 核对后成功: the offer should be on the marketplace.
[[nodiscard]] constexpr bool IsSuccess(JournalOutcome outcome) {
  return outcome == JournalOutcome::kSucceeded || outcome == JournalOutcome::kConfirmedOnList;
}

inline constexpr size_t kAnswerExcerptBytes = 2048;

struct JournalEntry {
  std::int64_t timeUtc = 0;   // seconds since 1970-01-01 UTC, when the submission began
  std::string configuration;  // the configuration the run published under
  std::string account;        // the marketplace account that was logged in
  long rowNumber = 0;         // the row's 序号 in the title list
  std::string title;
  std::string publishType;  // the publish type's 发布类型标题
  JournalOutcome outcome = JournalOutcome::kFailed;
  std::string reason;  // what the row read after "发布失败[原因]:"; empty on success
  int httpStatus = 0;  // 0: nothing was posted, or no answer came
  long long elapsedMs = 0;
  std::string offerId;        // empty when neither the answer nor the offer list named one
  std::string answerExcerpt;  // AnswerExcerpt of the answer

  bool operator==(const JournalEntry&) const = default;
};

// The first kAnswerExcerptBytes of an answer already decoded to UTF-8, cut before the first
// character that would not fit whole, so the excerpt stays valid UTF-8.
[[nodiscard]] std::string AnswerExcerpt(std::string_view answerUtf8);

// The offer ID a success answer names, or empty. IDs are read in these forms: "信息编号：ID"
// (also with ":") and a JSON member "offerId": ID or "ID", which name the offer's number, and
// an address with "offerId=ID" or an offer page "/offer/ID.htm[l]", which any link can hold.
// A success page may link to other offers too, so an ID is taken only where it is unambiguous:
// the one ID the naming forms give; else the one ID of any form within 600 bytes of
// `successText` (when given and found); else the one ID of the whole answer. Several different
// IDs at each step: empty (the live check then finds the offer by its title). An ID is 1 to 20
// ASCII digits, not followed by another digit. Only the first 256 KB are looked at; linear in
// them.
[[nodiscard]] std::string ReadOfferId(std::string_view answerUtf8,
                                      std::string_view successText = {});

}  // namespace orvanta

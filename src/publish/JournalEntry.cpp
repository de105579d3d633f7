#include "publish/JournalEntry.h"

#include <array>

namespace orvanta {
namespace {

constexpr size_t kOfferIdScanBytes = 256 * 1024;
constexpr size_t kMaxOfferIdDigits = 20;

struct OutcomeName {
  JournalOutcome outcome;
  const char* text;
};

constexpr std::array<OutcomeName, 5> kOutcomeNames{{
    {JournalOutcome::kSucceeded, "成功"},
    {JournalOutcome::kFailed, "失败"},
    {JournalOutcome::kUncertain, "不确定"},
    {JournalOutcome::kConfirmedOnList, "核对后成功"},
    {JournalOutcome::kUnfinished, "未完成"},
}};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The digits at `at` when they form an ID (and what follows them satisfies `tail`), else empty.
std::string_view DigitsAt(std::string_view text, size_t at, std::string_view tail = {}) {
  size_t end = at;
  while (end < text.size() && end - at <= kMaxOfferIdDigits && IsDigit(text[end])) ++end;
  if (end == at || end - at > kMaxOfferIdDigits) return {};
  if (!tail.empty() && text.substr(end, tail.size()) != tail) return {};
  return text.substr(at, end - at);
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// Where the first ID after one of `marker`'s occurrences starts in `text` and the ID itself;
// `read` gives the ID that follows an occurrence ending at the offset it is handed.
template <typename Read>
std::pair<size_t, std::string_view> FirstAfter(std::string_view text, std::string_view marker,
                                               Read read) {
  for (size_t at = text.find(marker); at != std::string_view::npos;
       at = text.find(marker, at + 1)) {
    if (const std::string_view id = read(at + marker.size()); !id.empty()) return {at, id};
  }
  return {std::string_view::npos, {}};
}

}  // namespace

const char* JournalOutcomeText(JournalOutcome outcome) {
  for (const OutcomeName& name : kOutcomeNames) {
    if (name.outcome == outcome) return name.text;
  }
  return "";
}

std::optional<JournalOutcome> JournalOutcomeFromText(std::string_view text) {
  for (const OutcomeName& name : kOutcomeNames) {
    if (text == name.text) return name.outcome;
  }
  return std::nullopt;
}

std::string AnswerExcerpt(std::string_view answerUtf8) {
  if (answerUtf8.size() <= kAnswerExcerptBytes) return std::string(answerUtf8);
  size_t end = kAnswerExcerptBytes;
  // Back over continuation bytes to the start of the character the limit falls in.
  while (end > 0 && (static_cast<unsigned char>(answerUtf8[end]) & 0xC0) == 0x80) --end;
  return std::string(answerUtf8.substr(0, end));
}

std::string ReadOfferId(std::string_view answer) {
  answer = answer.substr(0, kOfferIdScanBytes);
  const auto plain = [&](size_t at) { return DigitsAt(answer, at); };
  const auto json = [&](size_t at) {
    at = SkipBlanks(answer, at);
    if (at < answer.size() && answer[at] == '"') return DigitsAt(answer, at + 1, "\"");
    return DigitsAt(answer, at);
  };
  const auto page = [&](size_t at) { return DigitsAt(answer, at, ".htm"); };
  const std::pair<size_t, std::string_view> found[] = {
      FirstAfter(answer, "信息编号：", plain),  FirstAfter(answer, "信息编号:", plain),
      FirstAfter(answer, "\"offerId\":", json), FirstAfter(answer, "offerId=", plain),
      FirstAfter(answer, "/offer/", page),
  };
  std::pair<size_t, std::string_view> first{std::string_view::npos, {}};
  for (const auto& candidate : found) {
    if (candidate.first < first.first) first = candidate;
  }
  return std::string(first.second);
}

}  // namespace orvanta

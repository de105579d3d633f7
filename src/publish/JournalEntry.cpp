#include "publish/JournalEntry.h"

#include <array>
#include <vector>

namespace orvanta {
namespace {

constexpr size_t kOfferIdScanBytes = 256 * 1024;
constexpr size_t kMaxOfferIdDigits = 20;
// How far from the success text an ID still belongs to it: the sentence or two around it.
constexpr size_t kNearSuccessBytes = 600;

struct OutcomeName {
  JournalOutcome outcome;
  const char* text;
};

constexpr std::array<OutcomeName, 6> kOutcomeNames{{
    {JournalOutcome::kSucceeded, "成功"},
    {JournalOutcome::kFailed, "失败"},
    {JournalOutcome::kUncertain, "不确定"},
    {JournalOutcome::kConfirmedOnList, "核对后成功"},
    {JournalOutcome::kUnfinished, "未完成"},
    {JournalOutcome::kSkipped, "已跳过"},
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

// An ID the answer names and where: `explicitly` for the forms that say "this is the offer's
// number" (信息编号, a JSON offerId), not for addresses, which any link on a page can hold.
struct NamedId {
  size_t at;
  std::string_view id;
  bool explicitly;
};

// Every ID that follows one of `marker`'s occurrences in `text`; `read` gives the ID that
// follows an occurrence ending at the offset it is handed.
template <typename Read>
void CollectAfter(std::string_view text, std::string_view marker, bool explicitly, Read read,
                  std::vector<NamedId>& out) {
  for (size_t at = text.find(marker); at != std::string_view::npos;
       at = text.find(marker, at + 1)) {
    if (const std::string_view id = read(at + marker.size()); !id.empty()) {
      out.push_back({at, id, explicitly});
    }
  }
}

// The one ID of those `keep` lets through, or empty when they name none or several.
template <typename Keep>
std::string_view OnlyId(const std::vector<NamedId>& named, Keep keep) {
  std::string_view only;
  for (const NamedId& n : named) {
    if (!keep(n)) continue;
    if (!only.empty() && n.id != only) return {};
    only = n.id;
  }
  return only;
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

std::string ReadOfferId(std::string_view answer, std::string_view successText) {
  answer = answer.substr(0, kOfferIdScanBytes);
  const auto plain = [&](size_t at) { return DigitsAt(answer, at); };
  const auto json = [&](size_t at) {
    at = SkipBlanks(answer, at);
    if (at < answer.size() && answer[at] == '"') return DigitsAt(answer, at + 1, "\"");
    return DigitsAt(answer, at);
  };
  const auto page = [&](size_t at) { return DigitsAt(answer, at, ".htm"); };
  std::vector<NamedId> named;
  CollectAfter(answer, "信息编号：", true, plain, named);
  CollectAfter(answer, "信息编号:", true, plain, named);
  CollectAfter(answer, "\"offerId\":", true, json, named);
  CollectAfter(answer, "offerId=", false, plain, named);
  CollectAfter(answer, "/offer/", false, page, named);

  // A success page may also link to other offers (the seller's last ones, recommendations):
  // an ID counts only where the answer names it alone, in the first way that does.
  if (std::string_view id = OnlyId(named, [](const NamedId& n) { return n.explicitly; });
      !id.empty()) {
    return std::string(id);
  }
  if (const size_t success = successText.empty() ? std::string_view::npos
                                                 : answer.find(successText);
      success != std::string_view::npos) {
    const size_t from = success > kNearSuccessBytes ? success - kNearSuccessBytes : 0;
    const size_t to = success + successText.size() + kNearSuccessBytes;
    if (std::string_view id =
            OnlyId(named, [&](const NamedId& n) { return n.at >= from && n.at < to; });
        !id.empty()) {
      return std::string(id);
    }
  }
  return std::string(OnlyId(named, [](const NamedId&) { return true; }));
}

}  // namespace orvanta

// `PublishWorker`: one publication, run on a worker thread per offer. It writes "正在发布" into
// the row, composes the offer from the captured form body (`SubmitOffer` / `ComposeOffer`),
// posts it with the session's cookies and writes "发布成功" or "发布失败[原因]:" + reason. A
// refusal's reason is the marketplace's own message where its answer carries one
// (ReadRejectionReason), else "未知！". An answer that is the sign-in page or a verification page
// (market/AnswerSigns) writes "已暂停：…" instead and is journaled as 未完成. A title the account
// published lately (PublishContext::recentSkip) is not posted: the row reads its "已跳过：…" and
// the journal keeps it as 已跳过.
//
// The title is the one the run took from the row (never re-read from the selection), and
// 【插入标题】 in the description gives that same title. Each composition starts from a copy of
// the captured body, which publishing never changes, and the worker posts its own bytes.
//
// With a journal sink in the context, every PublishOffer ends by handing it one JournalEntry,
// whatever the end: posted, refused, never sent, or found on the offer list.
//
// Thread-safety: PublishOffer may run on any number of threads at once; everything it touches
// guards itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Database.h"
#include "publish/JournalEntry.h"
#include "publish/OfferComposer.h"

namespace orvanta {

class CapturedOfferPost;
class Clock;
class ContentState;
class HttpTransport;
class OfferLookup;
class PublishTypeList;
class TextPool;
class TitleList;

inline constexpr char kStatusPublishing[] = "正在发布";
inline constexpr char kStatusSuccess[] = "发布成功";
inline constexpr char kStatusFailedPrefix[] = "发布失败[原因]:";
inline constexpr char kReasonUnknown[] = "未知！";
// The journal could not say whether the title was published lately: posting might repeat an
// offer the seller asked never to repeat, so the row fails instead.
inline constexpr char kReasonRecentUnreadable[] = "无法读取发布记录，未能核对此标题近期是否已发布";

// One row taken by the run.
struct PublishJob {
  int typeIndex = 0;
  size_t row = 0;
  std::string title;
  // The row's last publication may have reached the marketplace: look the title up first.
  bool checkOfferListFirst = false;
  unsigned long long generation = 0;  // the run that took it
  // The seed of the composition's own random choices (description, random texts, pictures; see
  // platform/Random): the run takes one per offer from NextCompositionSeed. None: the choices
  // draw from the process-wide generator.
  std::optional<uint64_t> compositionSeed{};
  std::int64_t day = 0;  // the local day (LocalDayStart) it was taken on
};

enum class PublishOutcome {
  kSuccess,    // the marketplace accepted it (or the offer list shows it)
  kFailed,     // refused, or never sent: may be posted again freely
  // sent, but no complete answer came back (cut, empty, or a 5xx page): the offer may exist
  kUncertain,
  // The answer was the marketplace's sign-in page or its verification page (AnswerSigns): not a
  // failure of the offer; the run pauses and posts the same row again later.
  kSignInLost,
  kVerification,
  // Not posted: the account published the title lately (PublishContext::recentSkip).
  kSkipped,
};

struct PublishContext {
  TitleList& titles;
  PublishTypeList& types;
  ContentState& content;
  CapturedOfferPost& captured;
  const HttpTransport& http;
  // `ChooseOfferImages`: the picture addresses for one offer.
  std::function<std::vector<std::string>()> chooseImages;
  const OfferLookup* lookup = nullptr;  // null: nothing can be checked (uncertain rows wait)
  int timeoutSeconds = 0;               // of the submission; below 1 the client's default
  // Hears each submission's entry on the worker's thread; null: no journal. It must not throw
  // and should return quickly: the worker waits for it.
  std::function<void(const JournalEntry&)> journal{};
  std::string configurationName{};  // for the journal
  std::string account{};            // for the journal
  Clock* clock = nullptr;           // dates and times the journal's entries; null: the real clock
  // The pools 【随机句子】 and 【随机段落】 draw from; null: the content's own. A preview draws
  // from copies (TextPool::CopyFrom), so the pools' no-repeat memory stays as the run finds it.
  TextPool* sentences = nullptr;
  TextPool* paragraphs = nullptr;
  // Why the picture group cannot give an offer its least number of pictures (the row fails with
  // it, nothing is posted); empty or unset: it can.
  std::function<std::string()> pictureShortage{};
  // Asked on the worker before anything is composed: the row's skip status ("已跳过：…") when
  // this account published the title lately, "" to post it; a failure when the journal could
  // not be read (the row fails and nothing is posted). Unset: every title is posted.
  std::function<DbResult<std::string>(std::string_view title)> recentSkip{};
};

// The days "跳过近 N 天已发布的标题" looks back by default, and the most a seller may set (ten
// years).
inline constexpr int kDefaultRecentDays = 30;
inline constexpr int kMostRecentDays = 3650;

// What one submission came to, as PublishOffer knows it at its end.
struct SubmissionReport {
  std::int64_t startedUtc = 0;  // seconds since 1970-01-01 UTC
  long long elapsedMs = 0;
  std::string configurationName;
  std::string account;
  long rowNumber = 0;  // 序号
  std::string title;
  std::string publishType;
  PublishOutcome outcome = PublishOutcome::kFailed;
  // The offer list showed the title before anything was posted (PublishJob::checkOfferListFirst).
  bool foundOnList = false;
  std::string listedOfferId;  // the list's ID for it then
  std::string reason;         // as written after "发布失败[原因]:"
  int httpStatus = 0;
  std::string answerText;  // the answer decoded to UTF-8
  std::string successText;  // the type's 发布成功文本, near which the answer names the offer's ID
};

// The journal's entry for a submission: the outcome in the journal's terms (a success found on
// the list is 核对后成功 with the list's ID; a posted success takes the ID its answer names), the
// answer cut to its excerpt, and the rest as reported.
[[nodiscard]] JournalEntry MakeJournalEntry(const SubmissionReport& report);

// `SubmitOffer` up to the body: the parts for the row's title, composed from the captured body.
// The error is empty or the reason to write. With `drawn`, it also receives the parts the offer
// was composed from. Writes no row.
[[nodiscard]] ComposedOffer SubmitOffer(const PublishContext& context, const PublishJob& job,
                                        OfferParts* drawn = nullptr);

// The whole publication; writes the row's status and returns how it ended.
PublishOutcome PublishOffer(const PublishContext& context, const PublishJob& job);

// The answer means success: it contains the success text, or the success text is empty and the
// answer is not.
[[nodiscard]] bool AnswerMeansSuccess(const std::string& answer, const std::string& successText);

}  // namespace orvanta

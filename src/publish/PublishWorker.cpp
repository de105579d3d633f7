#include "publish/PublishWorker.h"

#include "content/ContentState.h"
#include "market/AnswerSigns.h"
#include "market/CapturedOfferPost.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/HttpClient.h"
#include "platform/Random.h"
#include "publish/OfferLookup.h"
#include "publish/PublishTypes.h"
#include "publish/RejectionReason.h"
#include "publish/RunPause.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// 【插入标题】 gives the title of the row being published; 【随机标题】 stays with the list.
class RowTitleSource final : public TitleSource {
 public:
  // Shares ownership of the list, which may be null; random titles are then empty.
  RowTitleSource(std::string title, std::shared_ptr<const TitleSource> list)
      : title_(std::move(title)), list_(std::move(list)) {}
  // The title is followed by one blank, so "A" is inserted as "A ".
  [[nodiscard]] std::string CurrentTitle() const override { return title_ + " "; }
  [[nodiscard]] std::string RandomTitle() const override {
    return list_ ? list_->RandomTitle() : std::string();
  }

 private:
  std::string title_;
  std::shared_ptr<const TitleSource> list_;
};

bool IsServerError(long status) {
  return status >= 500 && status <= 599;
}

// The row gets the prefixed text while the report keeps the bare reason, so both must be set
// together.
void WriteFailure(const PublishContext& context, size_t row, const std::string& reason,
                  SubmissionReport& report) {
  context.titles.SetStatus(row, std::string(kStatusFailedPrefix) + reason);
  report.reason = reason;
}

// The publication; what the journal keeps goes into `report` on the way.
PublishOutcome Publish(const PublishContext& context, const PublishJob& job,
                       SubmissionReport& report) {
  context.titles.SetStatus(job.row, kStatusPublishing);

  if (context.recentSkip) {
    DbResult<std::string> skip = context.recentSkip(job.title);
    if (skip.IsFailed()) {
      WriteFailure(context, job.row, kReasonRecentUnreadable, report);
      return PublishOutcome::kFailed;
    }
    if (skip.HasValue() && !skip->empty()) {
      context.titles.SetStatus(job.row, *skip);
      // The journal's outcome says 已跳过 already; its reason keeps why.
      constexpr std::string_view kSkipPrefix = "已跳过：";
      report.reason = skip->starts_with(kSkipPrefix) ? skip->substr(kSkipPrefix.size()) : *skip;
      return PublishOutcome::kSkipped;
    }
  }

  if (job.checkOfferListFirst) {
    std::optional<OfferListing> listing =
        context.lookup ? context.lookup->FindTitle(job.title) : std::nullopt;
    if (!listing) {
      WriteFailure(context, job.row, std::string(kReasonUnknown) + "(信息列表无法核对)", report);
      return PublishOutcome::kUncertain;
    }
    if (listing->listed) {
      context.titles.SetStatus(job.row, kStatusSuccess);
      report.foundOnList = true;
      report.listedOfferId = std::move(listing->offerId);
      return PublishOutcome::kSuccess;
    }
  }

  const std::string successText = context.types.Field(job.typeIndex, "发布成功文本");
  const std::string postAddress = context.types.Field(job.typeIndex, "发布类型POST地址");
  ComposedOffer offer = SubmitOffer(context, job);
  if (!offer.error.empty()) {
    WriteFailure(context, job.row, offer.error, report);
    return PublishOutcome::kFailed;
  }
  if (postAddress.empty()) {
    WriteFailure(context, job.row, kNoPostAddress, report);
    return PublishOutcome::kFailed;
  }

  HttpRequestOptions request;
  request.url = postAddress;
  request.method = HttpMethod::Post;
  request.body = std::move(offer.body);
  request.useSession = true;
  request.timeoutSeconds = context.timeoutSeconds;
  HttpResponse answer = context.http.Request(request);
  report.httpStatus = answer.status;
  // Marketplace answers are GBK; the success text is held as UTF-8 like every text inside.
  report.answerText = DecodeTextFile(answer.body);
  const std::string& answerText = report.answerText;
  report.successText = successText;
  // The success text outweighs every sign (a success page may link to the sign-in page); without
  // one, any answer would count as success, so the signs are read first.
  const bool successTextFound =
      !successText.empty() && answerText.find(successText) != std::string::npos;
  const AnswerKind kind =
      !answer.Ok() || successTextFound
          ? AnswerKind::kOrdinary
          : ReadAnswerKind({answer.status, answer.finalUrl, answerText});
  if (kind != AnswerKind::kOrdinary) {
    const bool signIn = kind == AnswerKind::kSignIn;
    context.titles.SetStatus(job.row, signIn ? kRowPausedSignIn : kRowPausedVerification);
    report.reason = signIn ? kReasonSignInLost : kReasonVerification;
    return signIn ? PublishOutcome::kSignInLost : PublishOutcome::kVerification;
  }
  if (AnswerMeansSuccess(answerText, successText)) {
    context.titles.SetStatus(job.row, kStatusSuccess);
    return PublishOutcome::kSuccess;
  }
  // The marketplace's own words where its answer has them; the transport's failure or the HTTP
  // status after them tells the rest.
  std::string reason = ReadRejectionReason(answerText);
  if (reason.empty()) reason = kReasonUnknown;
  if (!answer.Ok()) {
    reason += "(" + answer.error + ")";
  } else if (answer.status != 200) {
    reason += "(HTTP " + std::to_string(answer.status) + ")";
  }
  WriteFailure(context, job.row, reason, report);
  // A gateway's error page (502/504 from a proxy) may stand for an offer the marketplace took:
  // judged like a cut transfer, so the retry reads the offer list before it posts again.
  const bool uncertain = (!answer.Ok() && answer.requestSent) ||
                         (answer.Ok() && (answer.body.empty() || IsServerError(answer.status)));
  return uncertain ? PublishOutcome::kUncertain : PublishOutcome::kFailed;
}

}  // namespace

JournalEntry MakeJournalEntry(const SubmissionReport& report) {
  JournalEntry entry;
  entry.timeUtc = report.startedUtc;
  entry.configuration = report.configurationName;
  entry.account = report.account;
  entry.rowNumber = report.rowNumber;
  entry.title = report.title;
  entry.publishType = report.publishType;
  switch (report.outcome) {
    case PublishOutcome::kSuccess:
      entry.outcome =
          report.foundOnList ? JournalOutcome::kConfirmedOnList : JournalOutcome::kSucceeded;
      entry.offerId = report.foundOnList ? report.listedOfferId
                                         : ReadOfferId(report.answerText, report.successText);
      break;
    case PublishOutcome::kFailed:
      entry.outcome = JournalOutcome::kFailed;
      break;
    case PublishOutcome::kUncertain:
      entry.outcome = JournalOutcome::kUncertain;
      break;
    case PublishOutcome::kSignInLost:
    case PublishOutcome::kVerification:
      entry.outcome = JournalOutcome::kUnfinished;
      break;
    case PublishOutcome::kSkipped:
      entry.outcome = JournalOutcome::kSkipped;
      break;
  }
  entry.reason = report.reason;
  entry.httpStatus = report.httpStatus;
  entry.elapsedMs = report.elapsedMs;
  entry.answerExcerpt = AnswerExcerpt(report.answerText);
  return entry;
}

bool AnswerMeansSuccess(const std::string& answer, const std::string& successText) {
  // The empty case needs its own test, because searching for an empty string succeeds even in an
  // empty answer.
  if (successText.empty()) return !answer.empty();
  return answer.find(successText) != std::string::npos;
}

ComposedOffer SubmitOffer(const PublishContext& context, const PublishJob& job,
                          OfferParts* drawn) {
  RowTitleSource titles(job.title, context.content.Titles());
  ExpansionSources sources{context.sentences ? *context.sentences : context.content.sentences,
                           context.paragraphs ? *context.paragraphs : context.content.paragraphs,
                           context.content.labels, &titles};
  OfferParts parts;
  parts.title = job.title;
  {
    std::optional<ThreadRandomScope> seeded;
    if (job.compositionSeed) seeded.emplace(*job.compositionSeed);
    // The chosen description was expanded once; a second pass expands what that brought in.
    parts.description =
        ExpandPlaceholders(ChooseDescription(context.content.library, sources, "html"), sources);
    if (context.chooseImages) parts.pictures = context.chooseImages();
  }
  ComposedOffer offer = ComposeOffer(context.captured.Text(), parts);
  if (offer.error.empty() && context.pictureShortage) offer.error = context.pictureShortage();
  if (drawn) *drawn = std::move(parts);
  return offer;
}

PublishOutcome PublishOffer(const PublishContext& context, const PublishJob& job) {
  SubmissionReport report;
  // Without a journal the report is only scratch space and is dropped on return.
  if (!context.journal) return Publish(context, job, report);

  const Clock& clock = context.clock ? *context.clock : RealClock();
  // WallNow dates the entry, while the duration comes from a separate pair of Now readings around
  // Publish.
  report.startedUtc =
      std::chrono::duration_cast<std::chrono::seconds>(clock.WallNow().time_since_epoch()).count();
  const Clock::TimePoint started = clock.Now();
  // If the row no longer exists, the number stays 0 and publishing goes on.
  if (const std::optional<TitleRow> row = context.titles.Row(job.row)) {
    report.rowNumber = row->number;
  }
  report.outcome = Publish(context, job, report);
  report.elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now() - started).count();
  report.configurationName = context.configurationName;
  report.account = context.account;
  report.title = job.title;
  report.publishType = context.types.Field(job.typeIndex, "发布类型标题");
  // The entry is handed over last, once outcome, duration and names are all filled in.
  context.journal(MakeJournalEntry(report));
  return report.outcome;
}

}  // namespace orvanta

#include "publish/OfferPreview.h"

#include "content/ContentState.h"
#include "market/CapturedOfferPost.h"
#include "publish/PublishTypes.h"
#include "publish/TitleSkip.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// The run skips a row that reads so when it reaches it, or whose title it refuses.
bool RunSkips(const TitleRow& row) {
  return row.status == kStatusSuccess || row.status == kStatusPublishing ||
         !TitleSkipStatus(row.title).empty();
}

// The row and its index.
std::optional<std::pair<size_t, TitleRow>> FirstRowToPublish(const TitleList& titles,
                                                             const NextRow& next) {
  for (size_t row = next.row; row <= next.lastRow; ++row) {
    std::optional<TitleRow> taken = titles.Row(row);
    if (!taken) return std::nullopt;  // the list shrank meanwhile
    if (!RunSkips(*taken)) return std::pair(row, std::move(*taken));
  }
  return std::nullopt;
}

// The first value of the field `name`, or null.
const std::string* FieldValue(const std::vector<FormEntry>& fields, std::string_view name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return &value;
  }
  return nullptr;
}

}  // namespace

OfferPreview PreviewOffer(const PublishContext& context, const std::optional<NextRow>& next,
                          int typeIndex, uint64_t seed) {
  OfferPreview preview;
  // In the order a start and its first publication would meet them.
  if (typeIndex == 0) {
    preview.message = kStatusNoPublishType;
    return preview;
  }
  if (context.titles.RowCount() == 0) {
    preview.message = kStatusNoTitles;
    return preview;
  }
  if (context.captured.Empty()) {
    preview.message = kNoOfferFormAdvice;
    return preview;
  }
  if (!next) {
    preview.message = kPreviewWaitingForAnswers;
    return preview;
  }
  const auto found = FirstRowToPublish(context.titles, *next);
  if (!found) {
    preview.message = kPreviewNothingToPublish;
    return preview;
  }

  PublishJob job;
  job.typeIndex = typeIndex;
  job.row = found->first;
  job.title = found->second.title;
  job.compositionSeed = seed;
  TextPool sentences(TextPool::Kind::kSentences);
  TextPool paragraphs(TextPool::Kind::kParagraphs);
  sentences.CopyFrom(context.sentences ? *context.sentences : context.content.sentences);
  paragraphs.CopyFrom(context.paragraphs ? *context.paragraphs : context.content.paragraphs);
  PublishContext scratch = context;
  scratch.sentences = &sentences;
  scratch.paragraphs = &paragraphs;

  OfferParts parts;
  ComposedOffer offer = SubmitOffer(scratch, job, &parts);
  preview.row = job.row;
  preview.rowNumber = found->second.number;
  preview.title = job.title;
  preview.publishType = context.types.Field(typeIndex, "发布类型标题");
  preview.postAddress = context.types.Field(typeIndex, "发布类型POST地址");
  preview.pictures = std::move(parts.pictures);
  preview.fields = DecodeFormBody(offer.body, context.captured.Charset());
  // What goes out, not what was drawn: the form encoding turns a few entities into characters.
  const std::string* details = FieldValue(preview.fields, "details");
  preview.description = details ? *details : parts.description;
  preview.body = std::move(offer.body);
  // As the worker checks, in its order.
  if (!offer.error.empty()) {
    preview.rowStatus = kStatusFailedPrefix + offer.error;
  } else if (preview.postAddress.empty()) {
    preview.rowStatus = std::string(kStatusFailedPrefix) + kNoPostAddress;
  }
  return preview;
}

}  // namespace orvanta

// `PreviewOffer`: the offer the publishing run would send for its next row, composed the way the
// worker composes it (SubmitOffer, hence ComposeOffer on a copy of the captured body) and not
// sent. Nothing of the run changes: no row of the title list is written or selected, the retry
// table and the run's counters are the scheduler's alone (the caller hands over the scheduler's
// PeekNext), and the random-text pools draw from copies, so their no-repeat memory stays as the
// run will find it. Given the composition seed the run's publication gets, the preview makes the
// same choices (description, random texts, pictures) and gives the same body, provided nothing
// draws from the pools in between (another publication still composing).
//
// What the seller reads comes out as the run would say it: the advice of a run that finds no
// captured form, the run's refusal without a publish type or titles, and a composition the run
// would refuse as the text it writes into the row ("发布失败[原因]:" + reason).
//
// Thread-safety: runs on any thread (a worker); everything it reads guards itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "market/FormEncoding.h"
#include "publish/PublishScheduler.h"
#include "publish/PublishWorker.h"

namespace orvanta {

inline constexpr char kPreviewNothingToPublish[] =
    "没有待发布的标题：所选范围内的标题都已发布成功或正在发布";
inline constexpr char kPreviewWaitingForAnswers[] = "正在等待发布结果，暂时没有下一条可预览";

struct OfferPreview {
  // Not empty: nothing was composed, and this says why (the fields below stay empty).
  std::string message;

  size_t row = 0;      // 0-based row of the title list
  long rowNumber = 0;  // its 序号
  std::string title;
  std::string publishType;  // 发布类型标题
  std::string postAddress;  // 发布类型POST地址
  std::string description;  // as the marketplace reads it from the body (details)
  std::vector<std::string> pictures;
  std::string body;               // the bytes the run would post
  std::vector<FormEntry> fields;  // the body's fields, decoded from the capture's charset
  // Empty, or what the run would write into the row instead of posting.
  std::string rowStatus;
};

// `context`: the run's publishing context (the worker's); `next`: the scheduler's PeekNext;
// `typeIndex`: the current publish type (0: none); `seed`: the composition seed.
[[nodiscard]] OfferPreview PreviewOffer(const PublishContext& context,
                                        const std::optional<NextRow>& next, int typeIndex,
                                        uint64_t seed);

}  // namespace orvanta

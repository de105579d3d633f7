// `PublishWorker`: one publication, run on a worker thread per offer. It writes "正在发布" into
// the row, composes the offer from the captured form body (`SubmitOffer` / `ComposeOffer`),
// posts it with the session's cookies and writes "发布成功" or "发布失败[原因]:" + reason. A
// refusal's reason is the marketplace's own message where its answer carries one
// (ReadRejectionReason), else "未知！".
//
// The title is the one the run took from the row (never re-read from the selection), and
// 【插入标题】 in the description gives that same title. Each composition starts from a copy of
// the captured body, which publishing never changes, and the worker posts its own bytes.
//
// Thread-safety: PublishOffer may run on any number of threads at once; everything it touches
// guards itself.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "publish/OfferComposer.h"

namespace orvanta {

class CapturedOfferPost;
class ContentState;
class HttpTransport;
class OfferLookup;
class PublishTypeList;
class TitleList;

inline constexpr char kStatusPublishing[] = "正在发布";
inline constexpr char kStatusSuccess[] = "发布成功";
inline constexpr char kStatusFailedPrefix[] = "发布失败[原因]:";
inline constexpr char kReasonUnknown[] = "未知！";

// One row taken by the run.
struct PublishJob {
  int typeIndex = 0;
  size_t row = 0;
  std::string title;
  // The row's last publication may have reached the marketplace: look the title up first.
  bool checkOfferListFirst = false;
  unsigned long long generation = 0;  // the run that took it
};

enum class PublishOutcome {
  kSuccess,    // the marketplace accepted it (or the offer list shows it)
  kFailed,     // refused, or never sent: may be posted again freely
  kUncertain,  // sent, but no complete answer came back: the offer may exist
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
};

// `SubmitOffer` up to the body: the parts for the row's title, composed from the captured body.
// The error is empty or the reason to write.
[[nodiscard]] ComposedOffer SubmitOffer(const PublishContext& context, const PublishJob& job);

// The whole publication; writes the row's status and returns how it ended.
PublishOutcome PublishOffer(const PublishContext& context, const PublishJob& job);

// The answer means success: it contains the success text, or the success text is empty and the
// answer is not.
[[nodiscard]] bool AnswerMeansSuccess(const std::string& answer, const std::string& successText);

}  // namespace orvanta

// One publication after another against a marketplace that fails at the submission: an error
// page, no answer, an answer cut off, random bytes. Each row ends with its failure text within the
// submission's time-out, and once the marketplace works again the row is published exactly once
// (a row whose answer never came is looked up on the offer list before it is posted again).
#include <gtest/gtest.h>

#include <chrono>

#include "content/ContentState.h"
#include "demo_market/DemoMarket.h"
#include "market/CapturedOfferPost.h"
#include "platform/HttpClient.h"
#include "publish/OfferListLookup.h"
#include "publish/PublishTypes.h"
#include "publish/PublishWorker.h"
#include "titles/TitleList.h"
#include "tools/OfferActions.h"
#include "support/DemoLogin.h"
#include "support/DemoOffers.h"

namespace orvanta {
namespace {

using testing::AcceptedOffers;

TEST(PublishFaults, EveryFailedSubmissionEndsItsRowAndTheOfferComesOnce) {
  testing::DemoSession site;
  ASSERT_TRUE(site.Start());
  auto& [market, endpoints, session] = site;
  HttpClient client = site.Client();

  testing::DemoPublication publication(endpoints);
  TitleList& titles = publication.titles;
  OfferListLookup lookup(client, OfferManageAddress(endpoints, 1));
  constexpr int kTimeOut = 2;
  PublishContext context = publication.Context(client, &lookup, kTimeOut);

  using F = demo::Fault;
  struct Case {
    const char* name;
    F fault;
    PublishOutcome outcome;
  } cases[] = {
      {"error page", {F::Fail500}, PublishOutcome::kUncertain},
      {"gateway error after the offer was taken", {F::Gateway502}, PublishOutcome::kUncertain},
      {"no answer", {F::Stall}, PublishOutcome::kUncertain},
      {"answer cut off", {F::CutOff}, PublishOutcome::kUncertain},
      {"random bytes", {F::Garbage}, PublishOutcome::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string title = std::string("故障标题 ") + c.name;
    titles.AppendTitle(title);
    const size_t row = titles.RowCount() - 1;
    PublishJob job{1, row, title, false, 0};

    market.SetFault("/offer/post/", c.fault);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PublishOffer(context, job), c.outcome);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(kTimeOut + 2));
    EXPECT_EQ(titles.Row(row)->status.rfind(kStatusFailedPrefix, 0), 0u) << titles.Row(row)->status;
    market.SetFault("/offer/post/", {});

    // The run goes on: the next attempt at this row publishes it, once.
    job.checkOfferListFirst = c.outcome == PublishOutcome::kUncertain;
    EXPECT_EQ(PublishOffer(context, job), PublishOutcome::kSuccess);
    EXPECT_EQ(titles.Row(row)->status, kStatusSuccess);
    EXPECT_EQ(AcceptedOffers(market, title), 1u);
  }
}

}  // namespace
}  // namespace orvanta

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

namespace orvanta {
namespace {

// Offers the demo marketplace took with this title. Its record lists each offer once, with
// "accepted", then the account, then "subject" (the form's fields follow and repeat it).
size_t AcceptedOffers(const demo::DemoMarket& market, const std::string& title) {
  const std::string json = market.RecordJson();
  const std::string subject =
      std::string("\"account\":\"") + demo::kDemoAccount + "\",\"subject\":\"" + title + "\"";
  size_t n = 0;
  for (size_t at = json.find(subject); at != std::string::npos; at = json.find(subject, at + 1)) {
    const size_t record = json.rfind("\"accepted\":", at);
    if (record != std::string::npos && json.compare(record, 15, "\"accepted\":true") == 0) ++n;
  }
  return n;
}

TEST(PublishFaults, EveryFailedSubmissionEndsItsRowAndTheOfferComesOnce) {
  testing::DemoSession site;
  ASSERT_TRUE(site.Start());
  auto& [market, endpoints, session] = site;
  HttpClient client = site.Client();

  PublishTypeList types;
  PublishType type;
  type.发布类型POST地址 = endpoints.OfferFormAddress();
  type.发布成功文本 = demo::kDefaultSuccessText;
  type.发布类型是否选中 = "true";
  types.Add(type);
  ContentState content;
  (void)content.library.AddContent("html", "d", "<p>说明</p>", 1);
  CapturedOfferPost captured;
  captured.Set("_widget_data_post_=true&subject=x&details=y&pictureUrl=z&price=10.00&");
  OfferListLookup lookup(client, OfferManageAddress(endpoints, 1));
  TitleList titles;
  constexpr int kTimeOut = 2;
  PublishContext context{titles,  types,
                         content, captured,
                         client,  [] { return std::vector<std::string>{"http://img/1.jpg"}; },
                         &lookup, kTimeOut};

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

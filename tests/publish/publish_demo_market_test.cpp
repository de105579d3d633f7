// A publication against the demo marketplace over real HTTP: the offer arrives as composed, a
// submission whose answer never came although the marketplace took the offer is found on the
// offer list before a retry, so the offer exists once, and the journal's successes are checked
// against the offer list.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "content/ContentState.h"
#include "demo_market/DemoMarket.h"
#include "market/CapturedOfferPost.h"
#include "platform/HttpClient.h"
#include "publish/LiveCheck.h"
#include "publish/OfferListLookup.h"
#include "tools/OfferActions.h"
#include "publish/PublishTypes.h"
#include "publish/PublishWorker.h"
#include "titles/TitleList.h"
#include "support/DemoLogin.h"
#include "support/DemoOffers.h"

namespace orvanta {
namespace {

using testing::OfferPostsTitled;

// One offer goes through PublishOffer twice: the first attempt loses its answer, the second finds
// the offer through the lookup. A second title then shows that an offer missing from the list
// still gets posted.
TEST(PublishDemoMarket, AStalledSubmissionThatWasTakenIsNotPostedAgain) {
  testing::DemoSession site;
  ASSERT_TRUE(site.Start());
  auto& [market, endpoints, session] = site;
  HttpClient client = site.Client();

  testing::DemoPublication publication(endpoints);
  TitleList& titles = publication.titles;
  titles.AppendTitle("不锈钢螺丝 M6*20 & 现货");
  OfferListLookup lookup(client, OfferManageAddress(endpoints, 1));
  PublishContext context = publication.Context(client, &lookup, 1);
  const PublishJob job{1, 0, titles.Title(0), false, 0};

  // The marketplace takes the offer but answers after the client gave up.
  market.SetFault("/offer/post/", demo::Fault{demo::Fault::Slow, 2500});
  // Uncertain, not failed: the request went out, so the marketplace may hold the offer.
  EXPECT_EQ(PublishOffer(context, job), PublishOutcome::kUncertain);
  // rfind with position 0 tests only the start of the status; the detail after the bracket is left
  // open.
  EXPECT_EQ(titles.Row(0)->status.rfind("发布失败[原因]:未知！(", 0), 0u);
  // The second title is posted to the same path below and would stall too if the fault stayed set.
  market.SetFault("/offer/post/", demo::Fault{});
  // The acceptance can be recorded after the client has given up, so poll for it: 100 waits of 50
  // ms give about 5 s against a 2.5 s stall. Running out of tries is caught by the next assertion.
  for (int i = 0; i < 100 && market.RecordJson().find("\"accepted\":true") == std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(OfferPostsTitled(market, job.title), 1u);

  PublishJob retry = job;
  retry.checkOfferListFirst = true;
  EXPECT_EQ(PublishOffer(context, retry), PublishOutcome::kSuccess);
  EXPECT_EQ(titles.Row(0)->status, "发布成功");
  // Still one post, so the retry's success came from the offer list.
  EXPECT_EQ(OfferPostsTitled(market, job.title), 1u);

  // A title the list does not hold is posted.
  titles.AppendTitle("另一个标题");
  const PublishJob other{1, 1, titles.Title(1), true, 0};
  EXPECT_EQ(PublishOffer(context, other), PublishOutcome::kSuccess) << titles.Row(1)->status;
  EXPECT_EQ(OfferPostsTitled(market, other.title), 1u);
}

TEST(PublishDemoMarket, TheLiveCheckFindsPublishedOffersAndMissesOneTheMarketplaceDropped) {
  testing::DemoSession site;
  ASSERT_TRUE(site.Start());
  auto& [market, endpoints, session] = site;
  HttpClient client = site.Client();

  testing::DemoPublication publication(
      endpoints, "_widget_data_post_=true&subject=x&details=y&pictureUrl=z&", "供应信息");
  TitleList& titles = publication.titles;
  // The first and third titles are equal on purpose: only the offer ID can tell these two
  // publications apart.
  for (const char* title : {"环氧树脂胶 现货", "聚氨酯密封胶 & 批发", "环氧树脂胶 现货"}) {
    titles.AppendTitle(title);
  }
  PublishContext context = publication.Context(client);
  std::vector<JournalEntry> journal;
  context.journal = [&](const JournalEntry& entry) { journal.push_back(entry); };
  for (size_t row = 0; row < titles.RowCount(); ++row) {
    ASSERT_EQ(PublishOffer(context, PublishJob{1, row, titles.Title(row), false, 0}),
              PublishOutcome::kSuccess);
  }
  // Entries arrive in row order, and journal[2] is indexed below, so a wrong count must end the
  // test here.
  ASSERT_EQ(journal.size(), 3u);
  for (const JournalEntry& entry : journal) {
    EXPECT_EQ(entry.outcome, JournalOutcome::kSucceeded);
    // Without an ID the live check would fall back to titles, and the twin offer could stand in
    // for the dropped one.
    EXPECT_FALSE(entry.offerId.empty());
  }

  // Fetches the list page anew on each call, so the second call sees the drop.
  const auto check = [&] {
    HttpRequestOptions page;
    page.url = OfferManageAddress(endpoints, 1);
    page.useSession = true;
    return CheckLive(journal, ParseOfferPageGbk(client.Request(page).body));
  };
  LiveCheckResult result = check();
  EXPECT_EQ(LiveCheckSummary(result), "已上线 3 / 未找到 0");
  for (const LiveMark& mark : result.marks) EXPECT_EQ(mark.offerId, journal[mark.entry].offerId);

  ASSERT_TRUE(market.DropOffer(journal[2].offerId));
  result = check();
  EXPECT_EQ(LiveCheckSummary(result), "已上线 2 / 未找到 1");
  // Its twin, entry 0, is still listed under the same title, but an entry with an ID is never
  // matched by title.
  EXPECT_EQ(result.marks[2].state, LiveState::kNotFound);
}

TEST(PublishDemoMarket, ARefusedConnectionIsAPlainFailure) {
  Endpoints endpoints;
  endpoints.ConnectToOverride = "127.0.0.1:1";
  SessionCookie session;
  HttpClient client(endpoints, session);
  HttpRequestOptions post;
  post.url = endpoints.OfferFormAddress();
  post.method = HttpMethod::Post;
  post.body = "a=1&";
  const HttpResponse answer = client.Request(post);
  EXPECT_FALSE(answer.Ok());
  // This separates a plain failure from an uncertain one: nothing was sent, so no offer can exist
  // and a retry cannot duplicate it.
  EXPECT_FALSE(answer.requestSent);
}

}  // namespace
}  // namespace orvanta

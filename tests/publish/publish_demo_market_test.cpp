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

namespace orvanta {
namespace {

// Publishes through PublishOffer and the real HttpClient to a demo marketplace, then compares the
// returned outcome and the status in the title row or the journal with what the marketplace
// recorded. The count of submissions comes from recorded requests, so it shows posts received,
// accepted or not. A fault is set before a publication and cleared before the next attempt. The
// last test needs no marketplace, since its connection is refused.
size_t OffersTitled(const demo::DemoMarket& market, const std::string& title) {
  size_t n = 0;
  for (const demo::RecordedRequest& r : market.Requests()) {
    // The title is compared in its encoded form up to the closing &, so a title that merely begins
    // with this one is not counted.
    if (r.method == "POST" && r.path == "/offer/post/fill_product_info.htm" &&
        r.body.find("subject=" + FormEncode(title) + "&") != std::string::npos) {
      ++n;
    }
  }
  return n;
}

TEST(PublishDemoMarket, AStalledSubmissionThatWasTakenIsNotPostedAgain) {
  testing::DemoSession site;
  ASSERT_TRUE(site.Start());
  auto& [market, endpoints, session] = site;
  HttpClient client = site.Client();

  TitleList titles;
  // The space, * and & make the encoding matter: a raw & would end the subject field early.
  titles.AppendTitle("不锈钢螺丝 M6*20 & 现货");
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
  // The last value is the submission's time-out in seconds; it must be shorter than the delay set
  // below.
  PublishContext context{titles,  types,
                         content, captured,
                         client,  [] { return std::vector<std::string>{"http://img/1.jpg"}; },
                         &lookup, 1};
  const PublishJob job{1, 0, titles.Title(0), false, 0};

  // The marketplace takes the offer but answers after the client gave up.
  market.SetFault("/offer/post/", demo::Fault{demo::Fault::Slow, 2500});
  EXPECT_EQ(PublishOffer(context, job), PublishOutcome::kUncertain);
  // rfind from position 0 matches only at the start, so this checks the prefix and leaves the
  // detail after the bracket open.
  EXPECT_EQ(titles.Row(0)->status.rfind("发布失败[原因]:未知！(", 0), 0u);
  market.SetFault("/offer/post/", demo::Fault{});
  // The client has given up while the marketplace may still be working. Up to 100 waits of 50 ms,
  // about 5 s, let the offer be recorded; a retry before that could miss it on the list and post
  // it again.
  for (int i = 0; i < 100 && market.RecordJson().find("\"accepted\":true") == std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(OffersTitled(market, job.title), 1u);

  PublishJob retry = job;
  retry.checkOfferListFirst = true;
  EXPECT_EQ(PublishOffer(context, retry), PublishOutcome::kSuccess);
  EXPECT_EQ(titles.Row(0)->status, "发布成功");
  EXPECT_EQ(OffersTitled(market, job.title), 1u);

  // A title the list does not hold is posted.
  titles.AppendTitle("另一个标题");
  const PublishJob other{1, 1, titles.Title(1), true, 0};
  EXPECT_EQ(PublishOffer(context, other), PublishOutcome::kSuccess) << titles.Row(1)->status;
  EXPECT_EQ(OffersTitled(market, other.title), 1u);
}

TEST(PublishDemoMarket, TheLiveCheckFindsPublishedOffersAndMissesOneTheMarketplaceDropped) {
  testing::DemoSession site;
  ASSERT_TRUE(site.Start());
  auto& [market, endpoints, session] = site;
  HttpClient client = site.Client();

  TitleList titles;
  // The first and third titles are equal, so a check by title alone cannot tell their offers
  // apart.
  for (const char* title : {"环氧树脂胶 现货", "聚氨酯密封胶 & 批发", "环氧树脂胶 现货"}) {
    titles.AppendTitle(title);
  }
  PublishTypeList types;
  PublishType type;
  type.发布类型标题 = "供应信息";
  type.发布类型POST地址 = endpoints.OfferFormAddress();
  type.发布成功文本 = demo::kDefaultSuccessText;
  type.发布类型是否选中 = "true";
  types.Add(type);
  ContentState content;
  (void)content.library.AddContent("html", "d", "<p>说明</p>", 1);
  CapturedOfferPost captured;
  captured.Set("_widget_data_post_=true&subject=x&details=y&pictureUrl=z&");
  PublishContext context{titles,  types,
                         content, captured,
                         client,  [] { return std::vector<std::string>{"http://img/1.jpg"}; },
                         nullptr, 0};
  std::vector<JournalEntry> journal;
  context.journal = [&](const JournalEntry& entry) { journal.push_back(entry); };
  for (size_t row = 0; row < titles.RowCount(); ++row) {
    ASSERT_EQ(PublishOffer(context, PublishJob{1, row, titles.Title(row), false, 0}),
              PublishOutcome::kSuccess);
  }
  ASSERT_EQ(journal.size(), 3u);
  for (const JournalEntry& entry : journal) {
    EXPECT_EQ(entry.outcome, JournalOutcome::kSucceeded);
    EXPECT_FALSE(entry.offerId.empty());
  }

  // Fetches the list anew on each call, so the second call sees the dropped offer gone.
  const auto check = [&] {
    HttpRequestOptions page;
    page.url = OfferManageAddress(endpoints, 1);
    page.useSession = true;
    return CheckLive(journal, ParseOfferPageGbk(client.Request(page).body));
  };
  LiveCheckResult result = check();
  EXPECT_EQ(LiveCheckSummary(result), "已上线 3 / 未找到 0");
  // mark.entry is an index into the journal; comparing the ids shows that the two equal titles
  // were not swapped.
  for (const LiveMark& mark : result.marks) EXPECT_EQ(mark.offerId, journal[mark.entry].offerId);

  // The first row's offer has the same title and stays listed, so only the id can show that the
  // third is gone.
  ASSERT_TRUE(market.DropOffer(journal[2].offerId));
  result = check();
  EXPECT_EQ(LiveCheckSummary(result), "已上线 2 / 未找到 1");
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
  // Nothing left the client, so no offer can exist; the stalled submission above differs in that
  // its request arrived.
  EXPECT_FALSE(answer.requestSent);
}

}  // namespace
}  // namespace orvanta

// One publication against a fake transport: what is posted, what the row reads afterwards, what
// the journal hears, and that a row whose answer never came is looked up before it is posted
// again.
#include <gtest/gtest.h>

#include <mutex>

#include "content/ContentState.h"
#include "market/CapturedOfferPost.h"
#include "platform/Encoding.h"
#include "platform/HttpClient.h"
#include "publish/OfferLookup.h"
#include "publish/PublishTypes.h"
#include "publish/PublishWorker.h"
#include "support/FakeClock.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// Records each request and returns the same prepared answer every time. Request is const in the
// interface, so the mutex and the record are mutable.
class FakeTransport final : public HttpTransport {
 public:
  HttpResponse Request(const HttpRequestOptions& options) const override {
    std::lock_guard lock(mutex);
    requests.push_back(options);
    // Time passes inside the request itself, which makes the journaled duration exactly `takes`,
    // with no real waiting.
    if (clock) clock->Advance(takes);
    return answer;
  }
  testing::FakeClock* clock = nullptr;
  std::chrono::milliseconds takes{0};
  mutable std::mutex mutex;
  mutable std::vector<HttpRequestOptions> requests;
  HttpResponse answer;
};

// `listed` has three meanings: nullopt is a list that could not be read, a default OfferListing is
// a list without the title, and {true, id} is an offer found there. The default lets a checked row
// go on to be posted.
class FakeLookup final : public OfferLookup {
 public:
  std::optional<OfferListing> FindTitle(const std::string& title) const override {
    asked.push_back(title);
    return listed;
  }
  std::optional<OfferListing> listed = OfferListing{};
  mutable std::vector<std::string> asked;
};

// A complete setup in which publishing succeeds, so a test has to change only the one thing it is
// about. It is separate from the gtest fixture so that the failure table can build a fresh one for
// each case.
struct Publication {
  Publication() {
    PublishType type;
    type.发布类型标题 = "供应信息";
    type.发布类型POST地址 = "http://offer.1688.com/offer/post/fill_product_info.htm";
    type.发布成功文本 = "恭喜您，信息发布成功";
    types.Add(type);
    types.Select(1);
    titles.AppendTitle("first title");
    titles.AppendTitle("second title");
    (void)content.library.AddContent("html", "d", "<p>【插入标题】说明</p>", 1);
    // subject and details hold placeholders that composing replaces, and the old pictureUrl is
    // dropped in favour of the current pictures. The fields a and b must come through unchanged.
    captured.Set("a=1&subject=marker&details=marker&pictureUrl=old&b=2&");
    transport.answer.status = 200;
    transport.answer.body =
        Utf8ToGbk("<h2>恭喜您，信息发布成功</h2>");  // as the marketplace sends it
    transport.clock = &clock;
  }
  // The callbacks capture `this`, and the lookup and clock are passed by address, so a context
  // must not outlive its Publication.
  PublishContext Context() {
    PublishContext context{
        titles, types, content, captured, transport, [this] { return pictures; }, &lookup, 0};
    context.journal = [this](const JournalEntry& entry) { journal.push_back(entry); };
    context.configurationName = "默认配置";
    context.account = "demo";
    context.clock = &clock;
    return context;
  }
  // `row` counts from 0, and the title is read at the moment of the call. `check` asks for a look
  // at the seller's list before anything is posted.
  PublishOutcome Publish(size_t row, bool check = false) {
    PublishJob job{1, row, titles.Title(row), check, 0};
    return PublishOffer(Context(), job);
  }

  TitleList titles;
  PublishTypeList types;
  ContentState content;
  CapturedOfferPost captured;
  FakeTransport transport;
  FakeLookup lookup;
  std::vector<std::string> pictures{"http://img/1.jpg"};
  testing::FakeClock clock;
  std::vector<JournalEntry> journal;
};

class Worker : public ::testing::Test, public Publication {};

TEST_F(Worker, PostsTheComposedOfferForTheTakenRow) {
  titles.SelectOnly(0);  // the selection moved on: the row the run took still decides
  EXPECT_EQ(Publish(1), PublishOutcome::kSuccess);
  ASSERT_EQ(transport.requests.size(), 1u);
  const HttpRequestOptions& r = transport.requests[0];
  EXPECT_EQ(r.method, HttpMethod::Post);
  EXPECT_TRUE(r.useSession);
  EXPECT_EQ(r.url, "http://offer.1688.com/offer/post/fill_product_info.htm");
  // The blank in the title becomes a plus sign, and 【插入标题】 in the content becomes the title before
  // the details are encoded. The captured body already ends in an ampersand and the picture field
  // is appended with one of its own, hence the double ampersand after b=2.
  EXPECT_EQ(r.body, "a=1&subject=second+title&details=" + FormEncode("<p>second title 说明</p>") +
                        "&b=2&&pictureUrl=http%3A%2F%2Fimg%2F1.jpg&");
  EXPECT_EQ(titles.Row(1)->status, "发布成功");
}

TEST_F(Worker, EveryPublicationOfARunStartsFromTheBodyAsCaptured) {
  const std::string before = captured.Text();
  // Rows alternate, so requests with an odd index carry the second title; index 1 and index 999
  // are therefore comparable.
  for (int i = 0; i < 1000; ++i) (void)Publish(static_cast<size_t>(i % 2));
  ASSERT_EQ(transport.requests.size(), 1000u);
  EXPECT_EQ(captured.Text(), before);
  // The 1,000th offer is the second one again, byte for byte: no field piled up on the way.
  EXPECT_EQ(transport.requests[999].body, transport.requests[1].body);
  EXPECT_EQ(transport.requests[1].body,
            "a=1&subject=second+title&details=" + FormEncode("<p>second title 说明</p>") +
                "&b=2&&pictureUrl=http%3A%2F%2Fimg%2F1.jpg&");
}

TEST_F(Worker, FailuresWriteTheirReason) {
  struct Case {
    const char* name;
    std::function<void(Publication&)> setUp;
    const char* status;
    PublishOutcome outcome;
    bool posted;
  } cases[] = {
      {"no checked content",
       [](Publication& w) {
         (void)w.content.library.SetContentField(w.content.library.Items()[0].ID, "是否选中", "否");
         w.content.library.SetChoiceMode(ContentChoiceMode::k指定随机);
       },
       "发布失败[原因]:产品描述不能为空！", PublishOutcome::kFailed, false},
      {"no picture", [](Publication& w) { w.pictures.clear(); },
       "发布失败[原因]:至少应该选择一张产品图片！", PublishOutcome::kFailed, false},
      {"no post address",
       [](Publication& w) {
         PublishType t = *w.types.Type(1);
         t.发布类型POST地址.clear();
         w.types.ReplaceAll({t});
         w.types.Select(1);
       },
       "发布失败[原因]:发布地址错误！", PublishOutcome::kFailed, false},
      {"refused", [](Publication& w) { w.transport.answer.body = "信息发布失败"; },
       "发布失败[原因]:未知！", PublishOutcome::kFailed, true},
      {"refused with the marketplace's reason",
       [](Publication& w) {
         w.transport.answer.body = Utf8ToGbk(
             "<h2 class=\"err\">信息发布失败</h2>\n<p "
             "class=\"err\">原因：标题信息内容不能为空</p>");
       },
       "发布失败[原因]:标题信息内容不能为空", PublishOutcome::kFailed, true},
      {"server error",
       [](Publication& w) {
         w.transport.answer.status = 500;
         w.transport.answer.body = "500";
       },
       "发布失败[原因]:未知！(HTTP 500)", PublishOutcome::kUncertain, true},
      {"server error with its message",
       [](Publication& w) {
         w.transport.answer.status = 503;
         w.transport.answer.body = Utf8ToGbk("{\"message\":\"系统繁忙，请稍后再试\"}");
       },
       "发布失败[原因]:系统繁忙，请稍后再试(HTTP 503)", PublishOutcome::kUncertain, true},
      {"refused connection",
       [](Publication& w) {
         w.transport.answer = {};
         w.transport.answer.error = "Couldn't connect to server";
       },
       "发布失败[原因]:未知！(Couldn't connect to server)", PublishOutcome::kFailed, true},
      {"timed out after sending",
       [](Publication& w) {
         w.transport.answer = {};
         w.transport.answer.error = "timed out";
         w.transport.answer.requestSent = true;
       },
       "发布失败[原因]:未知！(timed out)", PublishOutcome::kUncertain, true},
      {"empty answer", [](Publication& w) { w.transport.answer.body.clear(); },
       "发布失败[原因]:未知！", PublishOutcome::kUncertain, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Publication w;
    c.setUp(w);
    EXPECT_EQ(w.Publish(0), c.outcome);
    EXPECT_EQ(w.titles.Row(0)->status, c.status);
    EXPECT_EQ(w.transport.requests.size(), c.posted ? 1u : 0u);
    // Every end is journaled once, with the row's reason and the status of any answer.
    ASSERT_EQ(w.journal.size(), 1u);
    const JournalEntry& entry = w.journal[0];
    EXPECT_EQ(entry.outcome, c.outcome == PublishOutcome::kFailed ? JournalOutcome::kFailed
                                                                  : JournalOutcome::kUncertain);
    EXPECT_EQ("发布失败[原因]:" + entry.reason, c.status);
    EXPECT_EQ(entry.httpStatus, c.posted ? w.transport.answer.status : 0);
    EXPECT_EQ(entry.offerId, "");
    EXPECT_EQ(entry.answerExcerpt, DecodeTextFile(c.posted ? w.transport.answer.body : ""));
  }
}

TEST_F(Worker, EmptySuccessTextAcceptsAnyAnswer) {
  PublishType t = *types.Type(1);
  t.发布成功文本.clear();
  // ReplaceAll takes the current type from this field, so the replaced entry is selected without a
  // call to Select.
  t.发布类型是否选中 = "true";
  types.ReplaceAll({t});
  transport.answer.body = "whatever";
  EXPECT_EQ(Publish(0), PublishOutcome::kSuccess);
  EXPECT_EQ(titles.Row(0)->status, "发布成功");
}

// Walks through the three lookup answers. A listed offer counts as success without a post, an
// unreadable list leaves the row uncertain, and only a list that was read and lacks the title lets
// the post go out.
TEST_F(Worker, AnOfferThatMayExistIsLookedUpAndNeverPostedTwice) {
  lookup.listed = OfferListing{true, "580000046"};
  EXPECT_EQ(Publish(0, true), PublishOutcome::kSuccess);
  EXPECT_EQ(lookup.asked, (std::vector<std::string>{"first title"}));
  EXPECT_TRUE(transport.requests.empty());
  EXPECT_EQ(titles.Row(0)->status, "发布成功");

  lookup.listed = std::nullopt;  // the list cannot be read: still not posted
  EXPECT_EQ(Publish(1, true), PublishOutcome::kUncertain);
  EXPECT_TRUE(transport.requests.empty());

  lookup.listed = OfferListing{};
  EXPECT_EQ(Publish(1, true), PublishOutcome::kSuccess);
  EXPECT_EQ(transport.requests.size(), 1u);

  // Each call adds one entry, in call order. The first two never posted, so the entry for the
  // confirmed offer has HTTP status 0 even though its outcome is a success.
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0].outcome, JournalOutcome::kConfirmedOnList);
  EXPECT_EQ(journal[0].offerId, "580000046");
  EXPECT_EQ(journal[0].httpStatus, 0);
  EXPECT_EQ(journal[1].outcome, JournalOutcome::kUncertain);
  EXPECT_EQ(journal[1].reason, "未知！(信息列表无法核对)");
  EXPECT_EQ(journal[2].outcome, JournalOutcome::kSucceeded);  // posted after all
  EXPECT_EQ(journal[2].httpStatus, 200);
}

TEST_F(Worker, ASuccessIsJournaledWithWhatTheSellerLooksBackFor) {
  // The start is read before publishing because the entry must carry the time the publication
  // began. The request takes 1234 ms from 09:30:00, so a stamp taken at the end would be one
  // second too high.
  clock.SetLocalTime(9, 30);
  const auto startedUtc =
      std::chrono::duration_cast<std::chrono::seconds>(clock.WallNow().time_since_epoch());
  transport.takes = std::chrono::milliseconds(1234);
  const std::string answer =
      "<h2>恭喜您，信息发布成功</h2>\n<p>信息编号：580000046，审核通过后即可展示。</p>";
  transport.answer.body = Utf8ToGbk(answer);
  EXPECT_EQ(Publish(1), PublishOutcome::kSuccess);
  ASSERT_EQ(journal.size(), 1u);
  JournalEntry want;
  want.timeUtc = startedUtc.count();
  want.configuration = "默认配置";
  want.account = "demo";
  want.rowNumber = titles.Row(1)->number;
  want.title = "second title";
  want.publishType = "供应信息";
  want.outcome = JournalOutcome::kSucceeded;
  want.httpStatus = 200;
  want.elapsedMs = 1234;
  want.offerId = "580000046";
  want.answerExcerpt = answer;
  // Whole entries are compared, so a field not set in `want` must still have its default value.
  EXPECT_EQ(journal[0], want);
  // Row numbers start at 1 while indexes start at 0, so index 1 is journaled as row 2.
  EXPECT_EQ(want.rowNumber, 2);

  // Without a sink nothing is asked of the journal and the publication is the same.
  PublishContext quiet = Context();
  quiet.journal = nullptr;
  EXPECT_EQ(PublishOffer(quiet, PublishJob{1, 0, titles.Title(0), false, 0}),
            PublishOutcome::kSuccess);
  EXPECT_EQ(journal.size(), 1u);
}

// The journal's answer to "published lately?" decides before anything is composed: a title
// found is skipped with its status and journaled as such; a journal that cannot be read posts
// nothing (the seller asked for no repeats); a title not found is posted as ever.
TEST_F(Worker, ATitlePublishedLatelyIsSkippedAndAnUnreadableJournalPostsNothing) {
  std::vector<std::string> asked;
  DbResult<std::string> answer = std::string("已跳过：30天内已发布（2027-01-02，6100001）");
  PublishContext context = Context();
  context.recentSkip = [&](std::string_view title) {
    asked.emplace_back(title);
    return answer;
  };
  const PublishJob job{1, 1, titles.Title(1), false, 0};
  EXPECT_EQ(PublishOffer(context, job), PublishOutcome::kSkipped);
  EXPECT_EQ(asked, (std::vector<std::string>{"second title"}));
  EXPECT_EQ(titles.Row(1)->status, "已跳过：30天内已发布（2027-01-02，6100001）");
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].outcome, JournalOutcome::kSkipped);
  EXPECT_EQ(journal[0].reason, "30天内已发布（2027-01-02，6100001）");
  EXPECT_EQ(journal[0].offerId, "");  // the earlier entry's ID is not this entry's offer
  EXPECT_EQ(journal[0].httpStatus, 0);

  answer = DbResult<std::string>::Failure({5, "database is locked"});
  EXPECT_EQ(PublishOffer(context, job), PublishOutcome::kFailed);
  EXPECT_EQ(titles.Row(1)->status, std::string(kStatusFailedPrefix) + kReasonRecentUnreadable);
  EXPECT_EQ(journal.back().outcome, JournalOutcome::kFailed);
  EXPECT_TRUE(transport.requests.empty());

  answer = std::string();
  EXPECT_EQ(PublishOffer(context, job), PublishOutcome::kSuccess);
  EXPECT_EQ(transport.requests.size(), 1u);
}

}  // namespace
}  // namespace orvanta

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "platform/Encoding.h"
#include "tools/InclusionQuery.h"
#include "tools/OfferActions.h"
#include "tools/PortalAnswer.h"
#include "tools_demo.h"

namespace orvanta {
namespace {

using testing::ToolsDemo;

std::vector<std::string> Results(const OfferList& list) {
  std::vector<std::string> out;
  for (const OfferRow& row : list.Rows()) out.push_back(row.id + ":" + row.result);
  return out;
}

TEST(OfferActionsTest, CollectionRange) {
  struct Case {
    const char *start, *end, *wantStart, *wantEnd;
  } cases[] = {
      {"", "", "1", "1"},  {"3", "2", "1", "1"}, {"x", "2", "x", "2"},
      {"2", "", "1", "1"}, {"", "3", "1", "3"},  {"2", "5", "2", "5"},
  };
  for (const Case& c : cases) {
    PageRange r = CollectionRange(c.start, c.end);
    EXPECT_EQ(r.start, c.wantStart) << c.start << "-" << c.end;
    EXPECT_EQ(r.end, c.wantEnd) << c.start << "-" << c.end;
  }
}

TEST(OfferActionsTest, CollectsThreePagesOnceEachWithTheSession) {
  ToolsDemo demo;
  demo.LogIn();
  demo.Publish(15);  // 45 seeded + 15 = three full pages
  OfferList list;
  std::atomic<bool> stop{false};
  EXPECT_EQ(CollectOffers(demo.Context(), list, "1", "3", stop), CollectOutcome::kFinished);
  std::vector<OfferRow> rows = list.Rows();
  ASSERT_EQ(rows.size(), 60u);
  std::set<std::string> ids;
  for (const OfferRow& row : rows) {
    ids.insert(row.id);
    EXPECT_FALSE(row.title.empty());
    EXPECT_FALSE(row.date.empty());
    EXPECT_FALSE(row.ticked);
    // The offer's own page, as the offer-management list links it.
    EXPECT_EQ(row.address, "http://" + demo.endpoints().MarketplaceOfferHost +
                               "/offer/detail.htm?offerId=" + row.id);
  }
  EXPECT_EQ(ids.size(), 60u);
  EXPECT_EQ(rows[0].title, "extra14");  // newest first, as the page lists them
  EXPECT_EQ(demo.Statuses(), (std::vector<std::string>{"正在采集第 1/3 页", "正在采集第 2/3 页",
                                                       "正在采集第 3/3 页", "信息采集完毕!"}));
  // Pages 1..3 each requested once, with the marketplace session; 300 ms after each.
  int pages = 0;
  for (const demo::RecordedRequest& r : demo.market.Requests()) {
    if (r.path != "/offer/manage.htm") continue;
    ++pages;
    EXPECT_NE(r.query.find("show_type=valid&tracelog=work_1_m_orderManage&page="),
              std::string::npos);
    EXPECT_NE(r.cookie.find("cookie2="), std::string::npos);
  }
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(demo.clock().Now().time_since_epoch(), std::chrono::milliseconds(900));

  // Pages 0..2 ("x" counts as 0; the demo shows page 1 for 0): every offer is already listed.
  EXPECT_EQ(CollectOffers(demo.Context(), list, "x", "2", stop), CollectOutcome::kFinished);
  EXPECT_EQ(list.RowCount(), 60u);
}

TEST(OfferActionsTest, StopEndsBeforeTheNextPageAfterAddingTheCurrentOne) {
  ToolsDemo demo;
  demo.LogIn();
  OfferList list;
  std::atomic<bool> stop{false};
  ObserverHandle observer = list.AddObserver([&](const OfferListChange&) { stop = true; });
  EXPECT_EQ(CollectOffers(demo.Context(), list, "1", "3", stop), CollectOutcome::kStopped);
  observer.Reset();
  EXPECT_EQ(list.RowCount(), 20u);
  EXPECT_EQ(demo.Statuses(), (std::vector<std::string>{"正在采集第 1/3 页", "停止采集信息！"}));
}

TEST(OfferActionsTest, FailedPagesGiveNoRowsAndTheRunGoesOn) {
  ToolsDemo demo;  // not logged in: the demo answers with a login hint
  demo.market.SetFault("/offer/manage.htm", {demo::Fault::Fail500});
  OfferList list;
  std::atomic<bool> stop{false};
  EXPECT_EQ(CollectOffers(demo.Context(), list, "1", "2", stop), CollectOutcome::kFinished);
  EXPECT_EQ(list.RowCount(), 0u);
  EXPECT_EQ(demo.Statuses().back(), "信息采集完毕!");
}

// The live check's collection: every page until one adds nothing, and a list it could not read in
// full is a failure rather than a shorter list.
TEST(OfferActionsTest, WholeListReadsUntilAPageAddsNothing) {
  ToolsDemo demo;
  demo.LogIn();
  demo.Publish(1);  // 46 offers: pages of 20, 20 and 6, then an empty one
  OfferList list;
  const WholeListCollection got = CollectWholeOfferList(demo.Context(), list, {});
  EXPECT_EQ(got.outcome, CollectOutcome::kFinished);
  EXPECT_EQ(list.RowCount(), 46u);
  EXPECT_EQ(demo.Statuses(), (std::vector<std::string>{"正在采集第 1 页", "正在采集第 2 页",
                                                       "正在采集第 3 页", "正在采集第 4 页",
                                                       "信息采集完毕!"}));
}

TEST(OfferActionsTest, WholeListFailsOnAPageWithoutAnAnswerAndStopsAtOnce) {
  ToolsDemo demo;
  demo.LogIn();
  demo.market.SetFault("/offer/manage.htm", {demo::Fault::Fail500});
  OfferList list;
  WholeListCollection got = CollectWholeOfferList(demo.Context(), list, {});
  EXPECT_EQ(got.outcome, CollectOutcome::kFailed);
  EXPECT_EQ(got.failure, "第 1 页没有取到：服务器回答 500");
  EXPECT_EQ(list.RowCount(), 0u);

  std::stop_source stopped;
  stopped.request_stop();
  demo.market.ClearRecord();
  got = CollectWholeOfferList(demo.Context(), list, stopped.get_token());
  EXPECT_EQ(got.outcome, CollectOutcome::kStopped);
  EXPECT_TRUE(demo.market.Requests().empty());
}

// A list of the first page with rows 2 and 3 ticked (2 will fail on the portal) and row 5 too.
struct DeleteFixture {
  ToolsDemo demo;
  OfferList list;
  std::vector<OfferRow> before;
  DeleteFixture() {
    demo.LogIn();
    std::atomic<bool> stop{false};
    (void)CollectOffers(demo.Context(), list, "1", "1", stop);
    before = list.Rows();
    for (size_t i : {2, 3, 5}) list.SetTicked(before[i].key, true);
  }
};

TEST(OfferActionsTest, DeleteRemovesWhatThePortalDeletedAndReportsTheRest) {
  DeleteFixture f;
  f.demo.market.SetFailingDeletion(f.before[2].id);
  const std::string portal = f.demo.PortalLogIn();
  f.demo.market.ClearRecord();
  DeleteTickedOffers(f.demo.Context(), f.list, 0, portal);

  std::vector<OfferRow> after = f.list.Rows();
  ASSERT_EQ(after.size(), 18u);
  EXPECT_EQ(after[2].id, f.before[2].id);
  EXPECT_EQ(after[2].result, "删除失败：系统繁忙，操作失败");  // the portal's alert, status 200
  EXPECT_TRUE(after[2].ticked);
  EXPECT_FALSE(f.list.IsOfferListed(f.before[3].id));
  EXPECT_FALSE(f.list.IsOfferListed(f.before[5].id));
  for (size_t i : {0, 1, 4, 6}) {  // unticked rows keep their place and cells
    const OfferRow& b = f.before[i];
    const OfferRow& a = after[i < 4 ? i : i - (i == 4 ? 1 : 2)];
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.result, "");
    EXPECT_EQ(a.title, b.title);
  }
  EXPECT_EQ(f.demo.Statuses().back(), "信息删除完毕！");
  // One request per ticked row, with the module part and only the portal's cookies; 200 ms
  // after each of the 20 rows.
  std::vector<std::string> queries;
  for (const demo::RecordedRequest& r : f.demo.market.Requests()) {
    if (r.path != "/member/my022.php") continue;
    queries.push_back(r.query);
    EXPECT_NE(r.cookie.find("portal_sid="), std::string::npos);
    EXPECT_EQ(r.cookie.find("cookie2"), std::string::npos);
  }
  EXPECT_EQ(queries, (std::vector<std::string>{"mid=5&action=delete&itemid=" + f.before[2].id,
                                               "mid=5&action=delete&itemid=" + f.before[3].id,
                                               "mid=5&action=delete&itemid=" + f.before[5].id}));
}

TEST(OfferActionsTest, DeleteAddressFollowsTheInformationType) {
  const std::pair<int, std::string> cases[] = {{0, "mid=5&"}, {1, "mid=6&"}, {-1, ""}, {2, ""}};
  for (const auto& [index, module] : cases) {
    DeleteFixture f;
    const std::string portal = f.demo.PortalLogIn();
    f.demo.market.ClearRecord();
    for (const OfferRow& row : f.before) f.list.SetTicked(row.key, row.key == f.before[0].key);
    DeleteTickedOffers(f.demo.Context(), f.list, index, portal);
    std::vector<std::string> queries;
    for (const demo::RecordedRequest& r : f.demo.market.Requests()) {
      if (r.path == "/member/my022.php") queries.push_back(r.query);
    }
    EXPECT_EQ(queries, std::vector<std::string>{module + "action=delete&itemid=" + f.before[0].id});
  }
}

TEST(OfferActionsTest, PortalActionsWithoutAPortalLoginSendNothing) {
  DeleteFixture f;
  f.demo.market.ClearRecord();
  DeleteTickedOffers(f.demo.Context(), f.list, 0, "");
  RefreshTickedOffers(f.demo.Context(), f.list, "");
  EXPECT_TRUE(f.demo.market.Requests().empty());
  EXPECT_EQ(f.list.RowCount(), 20u);
  EXPECT_EQ(f.list.Row(f.before[3].key)->result, "更新失败：未登录门户网站");
  EXPECT_EQ(f.demo.Statuses().back(), "更新失败：未登录门户网站，请先在浏览器中登录门户网站");
}

// Without the portal's host or domain every portal tool, the ping included (its body names the
// portal's home page), is refused before it touches a row or sends a byte.
TEST(OfferActionsTest, PortalToolsWithoutThePortalSettingsSendNothingAndKeepEveryRow) {
  DeleteFixture f;
  const std::string portal = f.demo.PortalLogIn();
  const std::vector<std::string> before = Results(f.list);
  const auto start = f.demo.clock().Now();
  struct Case {
    const char* cleared;
    const char* refusal;
  };
  const Case cases[] = {
      {"PortalHost", "未设置门户网站主机，请在“设置”中填写"},
      {"PortalDomain", "未设置门户网站域名，请在“设置”中填写"},
      {"both", "未设置门户网站主机和门户网站域名，请在“设置”中填写"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cleared);
    ToolsContext ctx = f.demo.Context();
    if (std::string(c.cleared) != "PortalDomain") ctx.endpoints.PortalHost.clear();
    if (std::string(c.cleared) != "PortalHost") ctx.endpoints.PortalDomain.clear();
    f.demo.market.ClearRecord();
    const size_t statuses = f.demo.Statuses().size();
    DeleteTickedOffers(ctx, f.list, 0, portal);
    RefreshTickedOffers(ctx, f.list, portal);
    PingTickedOffers(ctx, f.list);
    const std::tm when{};
    const InclusionRow row = QueryInclusion(ctx, "胶水", ctx.endpoints.PortalDomain, when);
    EXPECT_TRUE(f.demo.market.Requests().empty());
    EXPECT_EQ(Results(f.list), before);
    EXPECT_EQ(row.counts, (std::array<std::string, 5>{}));
    const std::vector<std::string> after = f.demo.Statuses();
    EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(statuses), after.end()),
              std::vector<std::string>(3, c.refusal));
    EXPECT_EQ(PortalToolRefusal(ctx.endpoints, PortalTool::kInclusion), c.refusal);
    EXPECT_EQ(f.demo.clock().Now(), start);  // refused at once, without the pauses
  }
  Endpoints noPing = f.demo.endpoints();
  noPing.BaiduPingHost.clear();
  EXPECT_EQ(PortalToolRefusal(noPing, PortalTool::kPing), "未设置百度推送主机，请在“设置”中填写");
  EXPECT_EQ(PortalToolRefusal(noPing, PortalTool::kDelete), "");
}

TEST(OfferActionsTest, RefreshJudgesThePortalsAnswer) {
  DeleteFixture f;
  const std::string portal = f.demo.PortalLogIn();
  // Row 3 is gone from the portal: its refresh answer says the update failed.
  HttpRequestOptions del;
  del.url = "http://" + f.demo.endpoints().PortalHost +
            "/member/my022.php?action=delete&itemid=" + f.before[3].id;
  del.cookies = portal;
  ASSERT_EQ(f.demo.client().Request(del).status, 200);
  f.demo.market.SetFault("/member/my022.php", {});
  f.demo.market.ClearRecord();
  RefreshTickedOffers(f.demo.Context(), f.list, portal);
  EXPECT_EQ(f.list.Row(f.before[2].key)->result, "更新成功");  // a 302, not followed
  EXPECT_EQ(f.list.Row(f.before[3].key)->result, "更新失败：信息不存在或已被删除");
  EXPECT_EQ(f.list.Row(f.before[5].key)->result, "更新成功");
  EXPECT_EQ(f.list.RowCount(), 20u);
  EXPECT_EQ(f.demo.Statuses().back(), "更新信息完毕！");
  int posts = 0;
  for (const demo::RecordedRequest& r : f.demo.market.Requests()) {
    if (r.path != "/member/my022.php") continue;  // no redirect followed
    ++posts;
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.query, "mid=5&status=3&action=refresh");
    EXPECT_EQ(r.body.rfind("itemid[]=", 0), 0u);
  }
  EXPECT_EQ(posts, 3);

  f.demo.market.SetFault("/member/my022.php", {demo::Fault::Fail500});
  RefreshTickedOffers(f.demo.Context(), f.list, portal);
  EXPECT_EQ(f.list.Row(f.before[2].key)->result, "更新失败：服务器返回500");
}

// The portal cookie is still held but the portal has ended its login: it answers the first
// request with its login form (a redirect for the delete, followed; an unfollowed one for the
// refresh). Every ticked row stays and says why; no further requests are sent.
TEST(OfferActionsTest, AnExpiredPortalLoginKeepsEveryRowAndStopsSending) {
  DeleteFixture f;
  const std::string portal = f.demo.PortalLogIn();
  f.demo.market.ExpirePortalSessions();
  const std::string failed = std::string("删除失败：") + kPortalLoginExpired;
  f.demo.market.ClearRecord();
  DeleteTickedOffers(f.demo.Context(), f.list, 0, portal);
  EXPECT_EQ(f.list.RowCount(), 20u);
  for (size_t i : {2, 3, 5}) EXPECT_EQ(f.list.Row(f.before[i].key)->result, failed) << i;
  EXPECT_EQ(f.list.Row(f.before[4].key)->result, "");
  EXPECT_EQ(f.demo.Statuses().back(), failed);
  int deletions = 0;
  for (const demo::RecordedRequest& r : f.demo.market.Requests()) {
    if (r.query.find("action=delete") != std::string::npos) ++deletions;
  }
  EXPECT_EQ(deletions, 1);
  EXPECT_NE(f.demo.market.RecordJson().find("\"deletions\":[]"), std::string::npos);

  RefreshTickedOffers(f.demo.Context(), f.list, portal);
  for (size_t i : {2, 3, 5}) {
    EXPECT_EQ(f.list.Row(f.before[i].key)->result, std::string("更新失败：") + kPortalLoginExpired);
  }
}

TEST(OfferActionsTest, PingSendsEachOffersOwnPageAndReadsTheAnswer) {
  ToolsDemo demo;
  OfferList list;
  const std::string page = "http://" + demo.endpoints().MarketplaceOfferHost + "/offer/1.html";
  // Rows 2 and 3 have no page a search engine could index: nothing is sent for them.
  list.AppendNew({{"1", "a", "d", page},
                  {"2", "b", "d", "ftp://no-web-address"},
                  {"3", "c", "d", ""},
                  {"4", "e", "d", page + "?4"},
                  {"5", "f", "d", page}});
  std::vector<std::uint64_t> keys = list.Keys();
  for (size_t i = 0; i < 4; ++i) list.SetTicked(keys[i], true);
  PingTickedOffers(demo.Context(), list);
  const std::string none = "推送百度失败：没有信息页面地址";
  EXPECT_EQ(Results(list), (std::vector<std::string>{"1:推送百度成功", "2:" + none, "3:" + none,
                                                     "4:推送百度成功", "5:"}));
  EXPECT_EQ(demo.Statuses().back(), "信息全部推送完毕！");
  EXPECT_EQ(demo.clock().Now().time_since_epoch(), std::chrono::milliseconds(2000));
  const std::string record = demo.market.RecordJson();
  EXPECT_NE(record.find("\"siteName\":\"RUzed\",\"homePage\":\"http://portal.demo.test/\","
                        "\"articleUrl\":\"" +
                        page + "\",\"rssUrl\":\"\",\"result\":0"),
            std::string::npos)
      << record;
  int pings = 0;
  for (const demo::RecordedRequest& r : demo.market.Requests()) {
    if (r.path != "/ping/RPC2") continue;
    ++pings;
    EXPECT_EQ(r.cookie, "");
  }
  EXPECT_EQ(pings, 2);

  // A garbage answer (an error page) is a failure.
  demo.market.SetFault("/ping/RPC2", {demo::Fault::Fail500});
  PingTickedOffers(demo.Context(), list);
  EXPECT_EQ(list.Row(keys[0])->result, "推送百度失败");
}

TEST(OfferActionsTest, PingBodyIsTheTemplateWithTheAddressEscaped) {
  Endpoints e;
  e.PortalHost = "www.example.cn";
  EXPECT_EQ(PingRequestText(e, "http://www.example.cn/member/my022.php?action=delete&itemid=7"),
            "<?xml version=\"1.0\" encoding=\"gb2312\"?><methodCall>\r\n<methodName>weblogUpdates."
            "extendedPing</methodName>\r\n<params>\r\n<param>\r\n<value><string>RUzed</string></"
            "value>\r\n</param>\r\n<param>\r\n<value><string>http://www.example.cn/</string></"
            "value>\r\n</param>\r\n<param>\r\n<value><string>http://www.example.cn/member/"
            "my022.php?action=delete&amp;itemid=7</string></value>\r\n</param>\r\n<param>\r\n"
            "<value><string></string></value>\r\n</param>\r\n</params>\r\n</methodCall>\r\n");
  // Marker texts inside an address are sent as they are.
  EXPECT_NE(PingRequestText(e, "http://a/[rss地址]").find("<string>http://a/[rss地址]</string>"),
            std::string::npos);
  // An ID from a hostile page cannot add query keys or markup.
  EXPECT_EQ(DeleteAddress(e, -1, "7&action=x<"),
            "http://www.example.cn/member/my022.php?action=delete&itemid=7%26action%3Dx%3C");
}

}  // namespace
}  // namespace orvanta

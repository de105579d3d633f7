// Long offer work tells the seller where it is: the status bar names the page or the ticked row
// under way before its request goes out, counted within the work, and the work's final text comes
// last. A scripted transport writes each request into the same log as the status texts, so the
// order of the two is what the test sees.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "support/FakeClock.h"
#include "tools/OfferActions.h"

namespace orvanta {
namespace {

struct Log {
  std::mutex mutex;
  std::vector<std::string> events;
  void Add(std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }
};

constexpr const char* kRowOpen =
    "<tr onmouseover=\"this.className='on';\" onmouseout=\"this.className='';\" align=\"center\">";

// Offer-management page `page`: offer "P-1" linked relatively, offer "P-2" without a link.
std::string ManagePage(const std::string& page) {
  return std::string(kRowOpen) + "<td><input name=\"itemid[]\" value=\"" + page +
         "-1\"></td><td><a href=\"/offer/" + page +
         "-1.html\" target=\"_blank\" class=\"t\">甲</a></td><td title=\"t\">d</td></tr>" +
         kRowOpen + "<td><input name=\"itemid[]\" value=\"" + page +
         "-2\"></td><td><a target=\"_blank\" class=\"t\">乙</a></td><td title=\"t\">d</td></tr>";
}

class ScriptedServers final : public HttpTransport {
 public:
  explicit ScriptedServers(Log& log) : log_(log) {}
  HttpResponse Request(const HttpRequestOptions& options) const override {
    const std::string path = options.url.substr(options.url.find('/', 7));
    HttpResponse response;
    response.status = 200;
    response.finalUrl = options.url;
    if (path.starts_with("/offer/manage.htm")) {
      const std::string page = path.substr(path.rfind('=') + 1);
      log_.Add("采集 page=" + page);
      response.body = Utf8ToGbk(ManagePage(page));
    } else if (path == "/ping/RPC2") {
      const std::string body = GbkToUtf8(options.body);
      const size_t third = body.find("<string>", body.find("<string>http") + 1);
      log_.Add("推送 " + body.substr(third + 8, body.find('<', third + 8) - third - 8));
      response.body =
          "<methodResponse><params><param><value><int>0</int></value></param>"
          "</params></methodResponse>";
    } else {
      log_.Add(options.method == HttpMethod::Post ? "POST " + path + " " + options.body
                                                  : "GET " + path);
      response.body = "<html><body>操作成功</body></html>";
    }
    return response;
  }

 private:
  Log& log_;
};

struct Fixture : ::testing::Test {
  Log log;
  ScriptedServers servers{log};
  testing::FakeClock clock;
  OfferList list;
  ToolsContext Context() {
    Endpoints endpoints;
    endpoints.MarketplaceOfferHost = "offer.example";
    endpoints.PortalHost = "portal.example";
    endpoints.PortalDomain = "example";
    endpoints.BaiduPingHost = "ping.example";
    return ToolsContext{servers, endpoints, clock,
                        [this](const std::string& text) { log.Add(text); }};
  }
  // Four collected offers A..D with pages, B and D ticked; D without a page of its own.
  void FourOffersTickingBAndD() {
    (void)list.AppendNew({{"A", "a", "d", "http://offer.example/A.html"},
                          {"B", "b", "d", "http://offer.example/B.html"},
                          {"C", "c", "d", "http://offer.example/C.html"},
                          {"D", "d", "d", ""}});
    const std::vector<std::uint64_t> keys = list.Keys();
    list.SetTicked(keys[1], true);
    list.SetTicked(keys[3], true);
  }
};

using OfferProgress = Fixture;

TEST_F(OfferProgress, CollectionCountsThePagesOfItsRange) {
  std::atomic<bool> stop{false};
  EXPECT_EQ(CollectOffers(Context(), list, "2", "4", stop), CollectOutcome::kFinished);
  EXPECT_EQ(log.events, (std::vector<std::string>{
                            "正在采集第 1/3 页", "采集 page=2", "正在采集第 2/3 页", "采集 page=3",
                            "正在采集第 3/3 页", "采集 page=4", "信息采集完毕!"}));
  // Each offer keeps its own page, made absolute; an offer listed without a link has none.
  ASSERT_EQ(list.RowCount(), 6u);
  EXPECT_EQ(list.RowAt(0)->address, "http://offer.example/offer/2-1.html");
  EXPECT_EQ(list.RowAt(1)->address, "");
}

TEST_F(OfferProgress, EachTickedRowIsAnnouncedBeforeItsRequest) {
  struct Case {
    const char* name;
    std::function<void(const ToolsContext&, OfferList&)> run;
    std::vector<std::string> want;
  } cases[] = {
      {"delete",
       [](const ToolsContext& ctx, OfferList& l) { DeleteTickedOffers(ctx, l, 0, "sid=1"); },
       {"正在删除第 1/2 条", "GET /member/my022.php?mid=5&action=delete&itemid=B",
        "正在删除第 2/2 条", "GET /member/my022.php?mid=5&action=delete&itemid=D",
        "信息删除完毕！"}},
      {"refresh",
       [](const ToolsContext& ctx, OfferList& l) { RefreshTickedOffers(ctx, l, "sid=1"); },
       {"正在更新第 1/2 条", "POST /member/my022.php?mid=5&status=3&action=refresh itemid[]=B",
        "正在更新第 2/2 条", "POST /member/my022.php?mid=5&status=3&action=refresh itemid[]=D",
        "更新信息完毕！"}},
      // D has no page of its own: it is counted, but nothing is sent for it.
      {"ping",
       [](const ToolsContext& ctx, OfferList& l) { PingTickedOffers(ctx, l); },
       {"正在推送第 1/2 条", "推送 http://offer.example/B.html", "正在推送第 2/2 条",
        "信息全部推送完毕！"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Clear();
    log.events.clear();
    FourOffersTickingBAndD();
    c.run(Context(), list);
    EXPECT_EQ(log.events, c.want);
  }
  EXPECT_EQ(list.RowAt(1)->result, "推送百度成功");
  EXPECT_EQ(list.RowAt(3)->result, "推送百度失败：没有信息页面地址");
}

TEST_F(OfferProgress, NothingTickedShowsOnlyTheEnd) {
  (void)list.AppendNew({{"A", "a", "d", "http://offer.example/A.html"}});
  PingTickedOffers(Context(), list);
  EXPECT_EQ(log.events, std::vector<std::string>{"信息全部推送完毕！"});
}

}  // namespace
}  // namespace orvanta

#include <gtest/gtest.h>

#include <map>

#include "demo_market/DemoMarket.h"
#include "images/AlbumSync.h"
#include "platform/HttpClient.h"
#include "support/DemoLogin.h"

namespace orvanta {
namespace {

// Answers by path (the query stripped), and keeps what was asked.
class ScriptedTransport final : public HttpTransport {
 public:
  std::map<std::string, HttpResponse> answers;
  // Mutable because Request is const in the transport interface, yet has to record its calls in
  // order.
  mutable std::vector<HttpRequestOptions> asked;

  HttpResponse Request(const HttpRequestOptions& options) const override {
    asked.push_back(options);
    std::string path = options.url.substr(options.url.find('/', 7));
    path = path.substr(0, path.find('?'));
    auto it = answers.find(path);
    if (it != answers.end()) return it->second;
    // A path nobody scripted answers 404, so an unexpected request shows up as a failed one.
    return HttpResponse{"", 404, "", "", "", options.url};
  }
  void Answer(const std::string& path, std::string body, long status = 200) {
    answers[path] = HttpResponse{std::move(body), status, "", "", "", ""};
  }
};

constexpr char kList[] = "/album/album_list.htm";
constexpr char kPage[] = "/album/image_list.htm";
constexpr char kJson[] = "/album/ajax/image_detail_list.json";

// Ids go into the page unescaped, which lets a test plant one such as "22&x=1".
std::string AlbumList(std::vector<std::string> ids) {
  std::string page = "<html><body>";
  for (const auto& id : ids)
    page += "<input type=\"hidden\" name=\"albumId\" value=\"" + id + "\" />\n";
  return page + "</body></html>";
}

TEST(ListAlbumImages, RequestsAndAnswers) {
  ScriptedTransport http;
  http.Answer(kList, AlbumList({"11", "22&x=1"}));
  // The blank in the first token shows the form encoding (tok+en below), and the second input
  // shows that the first token on the page wins.
  http.Answer(kPage,
              "<input name='_csrf_token' type='hidden' value='tok en'>"
              "<input name='_csrf_token' type='hidden' value='second'>");
  // Of four entries, the one with a number as address and the one without an address are skipped.
  // The quotes and the script tag in the last address come through unchanged.
  http.Answer(kJson, R"({"dataList":[{"imgOriginal":"http://a/1.jpg"},{"imgOriginal":7},
                       {"name":"no address"},{"imgOriginal":"http://a/'q'</script>.jpg"}]})");
  // Album numbers count from 1, so 2 selects the id "22&x=1".
  AlbumListing listing = ListAlbumImages(http, "photo.example", 2);
  EXPECT_EQ(listing.outcome, AlbumSyncOutcome::kOk);
  EXPECT_EQ(listing.albumCount, 2);
  EXPECT_EQ(listing.addresses,
            (std::vector<std::string>{"http://a/1.jpg", "http://a/'q'</script>.jpg"}));
  // Asserted rather than expected, because the lines below index all three requests.
  ASSERT_EQ(http.asked.size(), 3u);
  EXPECT_EQ(http.asked[0].url, "http://photo.example/album/album_list.htm");
  // The album id from the page is data: encoded, it cannot add parameters.
  EXPECT_EQ(http.asked[1].url, "http://photo.example/album/image_list.htm?album_id=22%26x%3D1");
  EXPECT_EQ(http.asked[2].url,
            "http://photo.example/album/ajax/image_detail_list.json?_input_charset=UTF-8"
            "&_ts=1395339363231&opts=imgOriginal");
  EXPECT_EQ(http.asked[2].method, HttpMethod::Post);
  EXPECT_EQ(http.asked[2].body,
            "_csrf_token=tok+en&album_id=22%26x%3D1&source=picman&start=1&end=100");
  for (const auto& r : http.asked) EXPECT_TRUE(r.useSession);
}

TEST(ListAlbumImages, WhatComesBackWhenNothingIsAdded) {
  struct Case {
    const char* name;
    std::string list, json;
    long listStatus;
    int album;
    AlbumSyncOutcome outcome;
    const char* status;
  };
  const std::string two = AlbumList({"1", "2"});
  const std::string images = R"({"dataList":[{"imgOriginal":"http://a/1.jpg"}]})";
  Case cases[] = {
      {"logged out: no albums", "<p>请登录</p>", images, 200, 1, AlbumSyncOutcome::kNoAlbums,
       "同步相册失败：没有找到相册，请先登录"},
      {"album 3 of 2", two, images, 200, 3, AlbumSyncOutcome::kNoSuchAlbum,
       "同步相册失败：没有第3个相册（共2个相册）"},
      {"server error", two, images, 500, 1, AlbumSyncOutcome::kRequestFailed,
       "同步相册失败：网络请求失败（HTTP 500）"},
      {"no dataList", two, R"({"success":false})", 200, 1, AlbumSyncOutcome::kNoImageList,
       "同步相册失败：没有读到相册的图片列表，请确认已登录"},
      {"dataList not a list", two, R"({"dataList":"x"})", 200, 1, AlbumSyncOutcome::kNoImageList,
       "同步相册失败：没有读到相册的图片列表，请确认已登录"},
      {"not JSON", two, "<html>", 200, 1, AlbumSyncOutcome::kNoImageList,
       "同步相册失败：没有读到相册的图片列表，请确认已登录"},
      {"cut short", two, images.substr(0, 20), 200, 1, AlbumSyncOutcome::kNoImageList,
       "同步相册失败：没有读到相册的图片列表，请确认已登录"},
      {"album 0 means the first", two, images, 200, 0, AlbumSyncOutcome::kOk,
       "同步相册完毕：新添加了1张图片"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTransport http;
    http.Answer(kList, c.list, c.listStatus);
    http.Answer(kPage, "<input name='_csrf_token' type='hidden' value='t'>");
    http.Answer(kJson, c.json);
    AlbumListing listing = ListAlbumImages(http, "h", c.album);
    EXPECT_EQ(listing.outcome, c.outcome);
    EXPECT_EQ(AlbumSyncStatusText(listing, c.album, listing.addresses.size()), c.status);
  }
  AlbumListing full{AlbumSyncOutcome::kOk, {"a", "b", "c"}, 1, ""};
  EXPECT_EQ(AlbumSyncStatusText(full, 1, 1), "图片库已满（最多1000条记录），只添加了1张新图片");
  EXPECT_EQ(AlbumSyncStatusText(full, 1, 1, 1),
            "图片库已满（最多1000条记录），只添加了1张新图片，1张已在分组中");
  EXPECT_EQ(AlbumSyncStatusText(full, 1, 1, 2), "同步相册完毕：新添加了1张图片，2张已在分组中");
  EXPECT_EQ(AlbumSyncStatusText(full, 1, 0, 3), "同步相册完毕：新添加了0张图片，3张已在分组中");
}

TEST(ListAlbumImages, AgainstTheDemoMarketplace) {
  demo::DemoMarket market;
  ASSERT_TRUE(market.Start());
  const Endpoints endpoints = demo::DemoEndpoints(market);
  SessionCookie session;
  HttpClient client(endpoints, session);

  // Not logged in: no albums.
  EXPECT_EQ(ListAlbumImages(client, endpoints.MarketplaceAlbumHost, 1).outcome,
            AlbumSyncOutcome::kNoAlbums);

  // Logging in through the same client is the only change between the empty listing above and the
  // full one below.
  ASSERT_TRUE(testing::LogInToDemo(client, endpoints).Ok());

  AlbumListing first = ListAlbumImages(client, endpoints.MarketplaceAlbumHost, 1);
  ASSERT_EQ(first.outcome, AlbumSyncOutcome::kOk);
  ASSERT_EQ(first.addresses.size(), 100u);  // of 150
  EXPECT_NE(first.addresses.front().find("/img/ibank/1001/001.jpg"), std::string::npos);
  EXPECT_NE(first.addresses.back().find("/img/ibank/1001/100.jpg"), std::string::npos);
  // An album with fewer than 100 pictures gives all it has.
  EXPECT_EQ(ListAlbumImages(client, endpoints.MarketplaceAlbumHost, 2).addresses.size(), 12u);
  // The marketplace has two albums, so 3 is just past the end and must not fall back to another
  // album.
  AlbumListing third = ListAlbumImages(client, endpoints.MarketplaceAlbumHost, 3);
  EXPECT_EQ(third.outcome, AlbumSyncOutcome::kNoSuchAlbum);
  EXPECT_TRUE(third.addresses.empty());
}

}  // namespace
}  // namespace orvanta

// Album sync against an album host that fails at each of its three requests: the listing says
// which way it failed (the window shows that text) and adds nothing.
#include <gtest/gtest.h>

#include "demo_market/DemoMarket.h"
#include "images/AlbumSync.h"
#include "platform/HttpClient.h"
#include "support/PeakMemory.h"
#include "support/DemoLogin.h"

namespace orvanta {
namespace {

// The market, its login session and the client are shared by all rows, so each row has to leave
// the host as it found it.
TEST(AlbumSyncFaults, EveryFailedRequestGivesItsOutcome) {
  testing::DemoSession site;
  ASSERT_TRUE(site.Start());
  auto& [market, endpoints, session] = site;
  HttpClient client = site.Client();

  using F = demo::Fault;
  // Rows follow the order of the three requests. Garbage in the album list leaves no album to
  // choose, while garbage in either later answer leaves no picture list. A slow answer is still an
  // answer, so that row ends in kOk.
  struct Case {
    const char* path;  // the request that fails
    F fault;
    AlbumSyncOutcome outcome;
  } cases[] = {
      {"/album/album_list.htm", {F::Fail500}, AlbumSyncOutcome::kRequestFailed},
      {"/album/album_list.htm", {F::CutOff}, AlbumSyncOutcome::kRequestFailed},
      {"/album/album_list.htm", {F::Garbage}, AlbumSyncOutcome::kNoAlbums},
      {"/album/album_list.htm", {F::Slow, 300}, AlbumSyncOutcome::kOk},
      {"/album/image_list.htm", {F::Fail500}, AlbumSyncOutcome::kRequestFailed},
      {"/album/image_list.htm", {F::Garbage}, AlbumSyncOutcome::kNoImageList},
      {"/album/ajax/", {F::CutOff}, AlbumSyncOutcome::kRequestFailed},
      {"/album/ajax/", {F::Garbage}, AlbumSyncOutcome::kNoImageList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " fault " + std::to_string(c.fault.kind));
    market.SetFault(c.path, c.fault);
    AlbumListing listing = ListAlbumImages(client, endpoints.MarketplaceAlbumHost, 1);
    // Cleared before the next row: garbage left on image_list.htm would end the following CutOff
    // row for /album/ajax/ as kNoImageList instead of kRequestFailed.
    market.SetFault(c.path, {});
    EXPECT_EQ(listing.outcome, c.outcome);
    EXPECT_EQ(listing.addresses.size(), c.outcome == AlbumSyncOutcome::kOk ? 100u : 0u);
    EXPECT_FALSE(AlbumSyncStatusText(listing, 1, 0).empty());
  }
}

// An album answer listing 100,000 pictures gives the first 100, within a bounded memory.
TEST(AlbumSyncFaults, AHundredThousandPictureAnswerGivesTheFirstHundred) {
  // Picks its answer from the address alone. The image_list.htm page matches neither branch and
  // comes back as an empty 200, which must not stop the listing. The JSON branch ignores the range
  // asked for, so the cut to 100 has to happen on the reading side.
  class Huge final : public HttpTransport {
   public:
    HttpResponse Request(const HttpRequestOptions& options) const override {
      HttpResponse r;
      r.status = 200;
      if (options.url.find("album_list") != std::string::npos) {
        r.body = "<input type=\"hidden\" name=\"albumId\" value=\"1\" />";
      } else if (options.url.find(".json") != std::string::npos) {
        r.body = "{\"dataList\":[";
        for (int i = 0; i < 100000; ++i) {
          // Numbering starts at 0, so the hundredth picture is 99.jpg, the last address expected
          // below.
          r.body += (i ? ",{" : "{") + std::string("\"imgOriginal\":\"http://img/") +
                    std::to_string(i) + ".jpg\",\"size\":12345}";
        }
        r.body += "]}";
      }
      return r;
    }
  };
  // A child process gives a peak that belongs to this listing, not to tests run earlier.
  testing::ChildRun run = testing::RunInChild([] {
    AlbumListing listing = ListAlbumImages(Huge{}, "photo.1688.com", 1);
    return listing.outcome == AlbumSyncOutcome::kOk && listing.addresses.size() == 100 &&
           listing.addresses.back() == "http://img/99.jpg";
  });
  EXPECT_TRUE(run.passed);
  if (testing::kMemoryFiguresMeaningful) EXPECT_LT(run.peakMegabytes, 1024);
  std::printf("100,000-picture album answer: peak %ld MB\n", run.peakMegabytes);
}

}  // namespace
}  // namespace orvanta

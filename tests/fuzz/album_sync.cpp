// Album sync (images/AlbumSync) against a marketplace that answers with any album list page,
// album page and image-list JSON. Fields: list page | album page | JSON | album number.
//
// Properties: at most 100 addresses; album id and token from the
// pages never change the shape of the requests (the address keeps its path and one query key,
// the body its five keys); the outcome fits what came back.
#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "images/AlbumSync.h"
#include "platform/TextUtil.h"

namespace {

class PageTransport final : public orvanta::HttpTransport {
 public:
  explicit PageTransport(std::vector<std::string_view> answers) : answers_(std::move(answers)) {}
  orvanta::HttpResponse Request(const orvanta::HttpRequestOptions& options) const override {
    sent_.push_back(options);
    orvanta::HttpResponse r;
    r.status = 200;
    r.body = std::string(sent_.size() <= answers_.size() ? answers_[sent_.size() - 1] : "");
    return r;
  }
  std::vector<orvanta::HttpRequestOptions>& Sent() const { return sent_; }

 private:
  std::vector<std::string_view> answers_;
  mutable std::vector<orvanta::HttpRequestOptions> sent_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = orvanta::fuzz::Fields(orvanta::fuzz::AsText(data, size), 4);
  PageTransport http({f[0], f[1], f[2]});
  const int number = orvanta::ToIntOrZero(f[3]) % 1000;
  const orvanta::AlbumListing listing = orvanta::ListAlbumImages(http, "photo.1688.com", number);
  (void)orvanta::AlbumSyncStatusText(listing, number, listing.addresses.size());

  FUZZ_CHECK(listing.addresses.size() <= orvanta::kAlbumImagesPerSync);
  const auto& sent = http.Sent();
  FUZZ_CHECK(!sent.empty() && sent.size() <= 3);
  if (listing.outcome == orvanta::AlbumSyncOutcome::kOk) FUZZ_CHECK(sent.size() == 3);
  if (listing.outcome != orvanta::AlbumSyncOutcome::kOk) FUZZ_CHECK(listing.addresses.empty());
  for (const auto& request : sent) {
    FUZZ_CHECK(request.url.starts_with("http://photo.1688.com/"));
    FUZZ_CHECK(request.url.find_first_of(" \r\n#") == std::string::npos);
    FUZZ_CHECK(request.useSession);
  }
  if (sent.size() >= 2) {
    const std::string& url = sent[1].url;
    FUZZ_CHECK(std::count(url.begin(), url.end(), '&') == 0);
    FUZZ_CHECK(std::count(url.begin(), url.end(), '?') == 1);
  }
  if (sent.size() == 3) {
    FUZZ_CHECK(orvanta::SplitText(sent[2].body, "&").size() == 5);
  }
  return 0;
}

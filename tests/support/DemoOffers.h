// What the demo marketplace received and took of the offers posted to it, and the models one
// publication against it reads. Header-only: the tests that use it link the demo marketplace.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "content/ContentState.h"
#include "demo_market/DemoMarket.h"
#include "market/CapturedOfferPost.h"
#include "market/FormEncoding.h"
#include "platform/Endpoints.h"
#include "publish/PublishTypes.h"
#include "publish/PublishWorker.h"
#include "titles/TitleList.h"

namespace orvanta::testing {

// The offer form's submissions the marketplace received, in order (taken or not).
inline std::vector<demo::RecordedRequest> OfferPosts(const demo::DemoMarket& market) {
  std::vector<demo::RecordedRequest> posts;
  for (demo::RecordedRequest& r : market.Requests()) {
    if (r.method == "POST" && r.path == "/offer/post/fill_product_info.htm")
      posts.push_back(std::move(r));
  }
  return posts;
}

// The submissions received with this title (taken or not).
inline size_t OfferPostsTitled(const demo::DemoMarket& market, const std::string& title) {
  size_t n = 0;
  for (const demo::RecordedRequest& r : OfferPosts(market)) {
    if (r.body.find("subject=" + FormEncode(title) + "&") != std::string::npos) ++n;
  }
  return n;
}

// Offers the marketplace took with this title. Its record lists each offer once, with
// "accepted", then the account, then "subject" (the form's fields follow and repeat it).
inline size_t AcceptedOffers(const demo::DemoMarket& market, const std::string& title) {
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

// One publish type aimed at the demo's offer form, one description, the form's captured body,
// and one picture per offer: what PublishOffer reads for a publication against the demo.
struct DemoPublication {
  explicit DemoPublication(const Endpoints& endpoints,
                           std::string capturedBody =
                               "_widget_data_post_=true&subject=x&details=y&pictureUrl=z&"
                               "price=10.00&",
                           std::string typeTitle = {}) {
    PublishType type;
    type.发布类型标题 = std::move(typeTitle);
    type.发布类型POST地址 = endpoints.OfferFormAddress();
    type.发布成功文本 = demo::kDefaultSuccessText;
    type.发布类型是否选中 = "true";
    types.Add(type);
    (void)content.library.AddContent("html", "d", "<p>说明</p>", 1);
    captured.Set(capturedBody);
  }
  DemoPublication(const DemoPublication&) = delete;
  DemoPublication& operator=(const DemoPublication&) = delete;

  [[nodiscard]] PublishContext Context(const HttpTransport& http,
                                       const OfferLookup* lookup = nullptr,
                                       int timeoutSeconds = 0) {
    return PublishContext{titles,
                          types,
                          content,
                          captured,
                          http,
                          [] { return std::vector<std::string>{"http://img/1.jpg"}; },
                          lookup,
                          timeoutSeconds};
  }

  TitleList titles;
  PublishTypeList types;
  ContentState content;
  CapturedOfferPost captured;
};

}  // namespace orvanta::testing

// Collection, delete, refresh and ping workers on one list at once, as the page allows.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tools/OfferList.h"

namespace orvanta {
namespace {

// Rows are addressed by key because an index shifts when another worker removes a row. The last
// checks run after the joins, when rows, ID lookup and key lookup must agree.
TEST(OfferListConcurrencyTest, WorkersAddressRowsByKeyWhileOthersRemove) {
  OfferList list;
  std::atomic<size_t> notified{0};
  ObserverHandle observer = list.AddObserver([&](const OfferListChange&) { ++notified; });
  std::atomic<bool> collecting{true};
  std::jthread collector([&] {
    for (int page = 0; page < 200; ++page) {
      std::vector<ParsedOffer> offers;
      for (int i = 0; i < 20; ++i) offers.push_back({std::to_string(page * 10 + i), "t", "d"});
      (void)list.AppendNew(offers);  // half of each page repeats the previous one
    }
    collecting = false;
  });
  auto walker = [&](const std::string& text, bool remove) {
    while (collecting) {
      // Keys() gives the keys of one moment, so the refresher may still hold one that the deleter
      // has removed; the calls below must cope with that.
      for (std::uint64_t key : list.Keys()) {
        if (key % 3 != 0) continue;
        list.SetTicked(key, true);
        list.SetResult(key, text);
        // Of the multiples of 3 only the even ones go: 6 and 12 are removed, 3 and 9 stay.
        if (remove && key % 2 == 0) list.Remove(key);
      }
    }
  };
  std::jthread deleter(walker, "删除成功", true);
  std::jthread refresher(walker, "更新成功", false);
  std::jthread reader([&] {
    while (collecting) {
      // The list may shrink between these two calls, so RowAt can get an index past the end.
      for (size_t i = 0; i < list.RowCount(); ++i) (void)list.RowAt(i);
      (void)list.IsOfferListed("15");
    }
  });
  collector.join();
  deleter.join();
  refresher.join();
  reader.join();
  for (const OfferRow& row : list.Rows()) {
    EXPECT_TRUE(list.IsOfferListed(row.id));
    EXPECT_EQ(list.Row(row.key)->id, row.id);
  }
  EXPECT_GT(notified.load(), 0u);
}

}  // namespace
}  // namespace orvanta

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "titles/TitleGenerator.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// Workers append and write statuses while the GUI-side readers read cells, follow the
// selection and observe changes; run under ThreadSanitizer in CI.
TEST(TitleListConcurrencyTest, WritersAndReadersShareTheList) {
  TitleList list;
  std::atomic<size_t> notified{0};
  ObserverHandle observer =
      list.AddObserver([&](const TitleListChange&) { notified.fetch_add(1); });
  std::atomic<bool> done{false};

  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      size_t row = list.AppendTitle("标题" + std::to_string(i));
      list.SetPublishType(row, "类型");
      list.SetStatus(row, i % 2 ? "发布成功" : "正在发布");
    }
    done = true;
  });
  std::thread generator([&] {
    std::vector<std::string> w{"a", "b", "c", "d", "e"};
    GenerateTitles({"【字符1】【字符2】【字符3】", w, w, w}, list);
  });
  std::thread reader([&] {
    size_t sink = 0;
    // Until it has read rows too: on a busy machine the writer may finish while this thread
    // waits for its first turn with the list still empty.
    for (int round = 0; round < 300 || !done || sink == 0; ++round) {
      size_t n = list.RowCount();
      if (n) {
        list.SelectOnly(n - 1);
        sink += list.CurrentTitle().size() + list.RandomTitle().size();
        if (auto r = list.Row(n / 2)) sink += r->status.size();
        sink += list.SelectedRanges().size();
      }
      list.ClearSelection();
    }
    EXPECT_GT(sink, 0u);
  });
  std::thread statusClearer([&] {
    for (int round = 0; round < 300 || !done; ++round) list.ClearStatuses();
  });
  writer.join();
  generator.join();
  reader.join();
  statusClearer.join();
  observer.Reset();
  EXPECT_EQ(list.RowCount(), 2000u + 125u);
  EXPECT_GT(notified.load(), 2000u);
}

}  // namespace
}  // namespace orvanta

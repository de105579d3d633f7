/*
 * Three reader threads choose pictures and take snapshots while the main thread adds, ticks,
 * deletes and reloads the same library. The readers loop until the stop flag is set, so it must be
 * set before they are joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "images/ImageLibrary.h"

namespace orvanta {
namespace {

// Publishing workers choose pictures while the GUI edits groups, ticks and loads.
TEST(ImageLibraryConcurrency, ChoosingWhileTheLibraryChanges) {
  ImageLibrary lib;
  // The last setting caps a choice: it starts at 3 and the loads below lower it to 2, so the
  // readers' bound of 3 holds throughout.
  lib.SetSettings({"t", "", "1", "3"});
  std::atomic<int> heard{0};
  ObserverHandle observer = lib.AddObserver([&](const ImageLibraryChange&) { heard.fetch_add(1); });
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        auto chosen = lib.ChooseOfferImages();
        EXPECT_LE(chosen.size(), 3u);
        (void)lib.Snapshot();
      }
    });
  }
  for (int round = 0; round < 200; ++round) {
    int g = lib.AddGroup("g");
    auto added = lib.AddImages(g, {"a", "b", "c", "d", "e"});
    if (!added.empty()) lib.SetTicked(added.front().id, true);
    lib.SetChoiceMode(round % 2 ? ImageChoiceMode::kSequential : ImageChoiceMode::kRandom);
    if (round % 3 == 0) (void)lib.DeleteGroup(g);
    // Runs in rounds 49, 99, 149 and 199.
    if (round % 50 == 49) (void)lib.Replace({"t", "", "1", "2"}, {{"x", true, {{"u", false}}}});
  }
  stop = true;
  for (auto& t : readers) t.join();
  EXPECT_GT(heard.load(), 0);
  EXPECT_LE(lib.Size(), 1000u);
}

}  // namespace
}  // namespace orvanta

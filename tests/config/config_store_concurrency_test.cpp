// One ConfigStore shared by a loading thread, saving threads and a reader: every operation runs
// whole under the store's lock, so readers see one save or another, never a closed connection.
#include <gtest/gtest.h>

#include <thread>

#include "config/ConfigStore.h"
#include "config/LoadProgress.h"
#include "config/ValueText.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

TEST(ConfigStoreConcurrency, SavesAndLoadsFromSeveralThreadsStayWhole) {
  testing::TempDir dir;
  ASSERT_TRUE(testing::BuildDemoDatabase(dir.Path()));
  ConfigStore store(dir.Path());
  const std::vector<ComponentRow> components = store.ReadComponents().Value();
  ASSERT_EQ(components.size(), 11u);

  auto save = [&](int writer, int round) {
    std::vector<ComponentValue> values;
    std::string text = "<data>w" + std::to_string(writer) + "r" + std::to_string(round) + "</data>";
    for (const ComponentRow& c : components) values.push_back({c.组件id, text});
    return store.UpdateConfigValues("默认配置", values).IsOk();
  };

  LoadProgress progress;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w) {
    threads.emplace_back([&, w] {
      for (int r = 0; r < 40; ++r) {
        if (!save(w, r)) ++failures;
      }
    });
  }
  threads.emplace_back([&] {
    for (int r = 0; r < 40; ++r) {
      ValueTextReader reader(store.EffectiveValue("默认配置", "标题列表框").ValueOr(""));
      if (!reader.IsParsed()) ++failures;
      progress.TitlesTotal = 40;
      progress.TitlesLoaded = r + 1;
    }
    progress.ConfigLoadFinished = true;
  });
  threads.emplace_back([&] {
    while (!progress.ConfigLoadFinished) {
      if (progress.LoadPercent() > 100) ++failures;
      if (store.ListConfigs().ValueOr({}).size() != 1u) ++failures;
    }
  });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(progress.LoadPercent(), 100);

  // The last save is there whole: every component holds the same text.
  std::string first = store.ReadComponentValue("默认配置", components[0].组件名称)->组件对应值;
  for (const ComponentRow& c : components) {
    EXPECT_EQ(store.ReadComponentValue("默认配置", c.组件名称)->组件对应值, first);
  }
}

}  // namespace
}  // namespace orvanta

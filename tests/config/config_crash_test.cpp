// A process killed in the middle of a save must leave the database whole: every component of
// the configuration holds the values of one save, the old one or the new one. The saves are the
// program's own (the value texts built from a title list of 200,000 rows and the window's
// values), so the test covers what a seller's save writes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sqlite3.h>

#include <chrono>
#include <random>
#include <thread>

#include "config/ConfigSave.h"
#include "config/LoadProgress.h"
#include "config/TitleListValue.h"
#include "content/ContentState.h"
#include "support/FaultVfs.h"
#include "titles/TitleList.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

constexpr int kComponents = 11;
constexpr int kTitles = 200000;

// Sources whose components each name their save's generation: the title list's field name and
// every title, the interval, the generator's pattern and an edit box of the parameter page.
struct Generation {
  TitleList titles;
  ContentState content;
  SaveSources sources;
  explicit Generation(long g) {
    std::string tag = "gen=" + std::to_string(g);
    std::vector<std::string> texts;
    texts.reserve(kTitles);
    for (int i = 0; i < kTitles + (g % 7) * 1000; ++i)
      texts.push_back(tag + " 不锈钢保温杯 大容量商务真空杯 " + std::to_string(i));
    std::vector<std::string_view> views(texts.begin(), texts.end());
    (void)titles.AppendTitles(views);
    sources.titles = &titles;
    sources.content = &content;
    sources.titleFieldName = tag;
    sources.window.intervalFrom = tag;
    sources.window.titlePattern = tag;
    sources.window.inputs = {{"编辑框2", InputControl::Kind::kEdit, tag}};
    sources.currentConfigName = "默认配置";
  }
};

// The generation each generation-bearing component holds, read the way a load reads it.
std::vector<std::string> StoredGenerations(ConfigStore& store) {
  std::string titleText = store.EffectiveValue("默认配置", "标题列表框").Value();
  TitleList titles;
  LoadProgress progress;
  std::string field = LoadTitleListValue(titleText, titles, progress);
  std::string lastTitle = titles.Title(titles.RowCount() - 1);
  auto inputs = ReadInputControlsValue(store.EffectiveValue("默认配置", "参数设置选项卡").Value());
  return {field, lastTitle.substr(0, lastTitle.find(' ')),
          ReadIntervalValue(store.EffectiveValue("默认配置", "发布间隔编辑框组").Value())
              .from.value_or(""),
          ReadGeneratorValue(store.EffectiveValue("默认配置", "标题设置选项卡").Value()).pattern,
          inputs && !inputs->empty() ? inputs->front().text : std::string()};
}

// Saves generation after generation and reports each one that succeeded on `done`.
[[noreturn]] void SaveForever(const std::string& dir, long firstGeneration, int done) {
  ConfigStore store(dir);
  for (long g = firstGeneration;; ++g) {
    Generation generation(g);
    if (SaveConfigurationValues(store, "默认配置", generation.sources)) {
      char byte = 1;
      if (write(done, &byte, 1) != 1) _exit(2);
    }
  }
}

TEST(ConfigStoreCrash, KilledMidSaveLeavesOneWholeGeneration) {
  testing::TempDir dir;
  ASSERT_TRUE(testing::BuildDemoDatabase(dir.Path()));
  {
    ConfigStore store(dir.Path());
    Generation first(0);
    ASSERT_TRUE(SaveConfigurationValues(store, "默认配置", first.sources));
  }
  std::mt19937 random(12345);
  long lastSeen = 0;
  for (int round = 1; round <= 6; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      SaveForever(dir.Path(), round * 1000000L, pipeFds[1]);
    }
    close(pipeFds[1]);
    // Let at least one save finish, then kill the child at some point of a later one.
    pollfd wait{pipeFds[0], POLLIN, 0};
    bool saved = poll(&wait, 1, 30000) == 1;
    // A save of this size takes a few hundred milliseconds on a disk that syncs.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 600));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    ASSERT_TRUE(saved) << "the child never saved";
    ASSERT_TRUE(WIFSIGNALED(status));

    ConfigStore store(dir.Path());
    ASSERT_EQ(store.Open().outcome, ConfigOpenReport::Outcome::kReady);
    ASSERT_EQ(testing::IntegrityCheck(dir.File("dat.db")), "ok");
    auto items = Database::Open(dir.File("dat.db"), Database::Access::kReadOnly)
                     .Value()
                     .First("select count(*) from 配置项目表 where 配置_fk_id = 1", {},
                            [](const DbRow& row) { return row.Int(0); });
    ASSERT_EQ(items.Value(), kComponents);
    std::vector<std::string> generations = StoredGenerations(store);
    for (const std::string& g : generations)
      ASSERT_EQ(g, generations[0]) << "components of different saves, round " << round;
    long generation = std::stol(generations[0].substr(4));
    EXPECT_GE(generation, round * 1000000L);  // the save reported done is there
    EXPECT_GT(generation, lastSeen);
    lastSeen = generation;
  }
}

}  // namespace
}  // namespace orvanta

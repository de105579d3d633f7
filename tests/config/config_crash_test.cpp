// A process killed in the middle of a save must leave the database whole: every component of
// the configuration holds the values of one save, the old one or the new one.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <sqlite3.h>

#include <chrono>
#include <random>
#include <thread>

#include "config/ConfigStore.h"
#include "support/FaultVfs.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

constexpr int kComponents = 11;

// A value that names its save and differs in length and content between saves.
std::string ValueOf(long generation, int componentId) {
  std::string head =
      "gen=" + std::to_string(generation) + ";id=" + std::to_string(componentId) + ";";
  return head +
         std::string(300000 + (generation % 7) * 20000, static_cast<char>('a' + generation % 26));
}

std::vector<ComponentValue> Save(long generation) {
  std::vector<ComponentValue> values;
  for (int id = 1; id <= kComponents; ++id) values.push_back({id, ValueOf(generation, id)});
  return values;
}

// Saves generation after generation and reports each one that succeeded on `done`.
[[noreturn]] void SaveForever(const std::string& dir, long firstGeneration, int done) {
  ConfigStore store(dir);
  for (long g = firstGeneration;; ++g) {
    if (store.UpdateConfigValues("默认配置", Save(g))) {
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
    ASSERT_TRUE(store.UpdateConfigValues("默认配置", Save(0)));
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
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    ASSERT_TRUE(saved) << "the child never saved";
    ASSERT_TRUE(WIFSIGNALED(status));

    ConfigStore store(dir.Path());
    ASSERT_TRUE(store.Open());
    ASSERT_TRUE(store.Close());
    ASSERT_EQ(testing::IntegrityCheck(dir.File("dat.db")), "ok");
    SqlRows rows = store.Query(
        "select 组件外键id值, 组件对应值 from 配置项目表 where 配置_fk_id = 1 order by "
        "组件外键id值");
    ASSERT_EQ(rows.size(), static_cast<size_t>(kComponents));
    std::string first = rows[0].Text("组件对应值");
    long generation = std::stol(first.substr(4, first.find(';') - 4));
    for (const SqlRow& row : rows) {
      int id = static_cast<int>(row.Int("组件外键id值"));
      // Compared as a whole; the texts are too long to print.
      ASSERT_TRUE(row.Text("组件对应值") == ValueOf(generation, id))
          << "component " << id << " is not of generation " << generation << ", round " << round;
    }
    EXPECT_GE(generation, round * 1000000L);  // the save reported done is there
    EXPECT_GT(generation, lastSeen);
    lastSeen = generation;
  }
}

}  // namespace
}  // namespace orvanta

// Faults of the disk under the configuration database: a write-protected dat.db and a disk that
// fills up at any point of a save. Every save must fail as a whole (false, old values kept, the
// file intact) and the store must go on working once the fault is gone.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "config/ConfigStore.h"
#include "support/FaultVfs.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

constexpr std::string_view kConfig = "默认配置";

// Every component's stored value of a configuration, by component id.
std::map<int, std::string> Values(ConfigStore& store, std::string_view config) {
  std::map<int, std::string> out;
  for (const ComponentRow& c : store.ReadComponents().Value()) {
    out[c.组件id] = store.ReadComponentValue(config, c.组件名称)->组件对应值;
  }
  return out;
}

std::vector<ComponentValue> NewValues(ConfigStore& store, size_t length) {
  std::vector<ComponentValue> values;
  for (const ComponentRow& c : store.ReadComponents().Value()) {
    values.push_back({c.组件id, "<data>新值 " + std::to_string(c.组件id) +
                                    std::string(length, 'x') + "</data>"});
  }
  return values;
}

class ConfigFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::BuildDemoDatabase(dir.Path()));
    oldValues = Values(store, kConfig);
    oldConfigs = store.ListConfigs()->size();
    ASSERT_EQ(oldValues.size(), 11u);
  }
  // The database as it was before the faulted operation, whole and usable.
  void ExpectUnchanged() {
    EXPECT_EQ(testing::IntegrityCheck(store.DatabasePath()), "ok");
    EXPECT_TRUE(Values(store, kConfig) == oldValues) << "a failed save changed stored values";
    EXPECT_EQ(store.ListConfigs()->size(), oldConfigs);
    EXPECT_TRUE(store.ConfigIdByName("另存的配置").IsMissing());
  }

  testing::TempDir dir;
  ConfigStore store{dir.Path()};
  std::map<int, std::string> oldValues;
  size_t oldConfigs = 0;
};

TEST_F(ConfigFaults, AWriteProtectedDatabaseRefusesEveryWriteAndStaysReadable) {
  const int current = store.CurrentConfigId().Value();
  {
    testing::FaultVfs vfs;
    vfs.SetReadOnly(true);
    EXPECT_FALSE(store.UpdateConfigValues(kConfig, NewValues(store, 10)));
    EXPECT_TRUE(store.InsertConfig("另存的配置", NewValues(store, 10)).IsFailed());
    EXPECT_FALSE(store.MarkCurrentConfig(current + 1));
    EXPECT_FALSE(store.DeleteConfig(current + 1));
    // Reading goes on: the program can still load its configurations.
    EXPECT_TRUE(Values(store, kConfig) == oldValues);
    EXPECT_EQ(store.CurrentConfigId().Value(), current);
  }
  ExpectUnchanged();
  EXPECT_EQ(store.CurrentConfigId().Value(), current);
  EXPECT_TRUE(store.UpdateConfigValues(kConfig, NewValues(store, 10)));
}

// The disk fills at the 1st, 2nd, ... write of a save, until the save needs fewer writes than
// that and succeeds. Saving over the current configuration and saving as a new one.
TEST_F(ConfigFaults, ADiskFillingAtAnyWriteOfASaveLeavesTheOldValues) {
  struct Operation {
    const char* name;
    std::function<bool()> save;
  } operations[] = {
      {"save", [&] { return store.UpdateConfigValues(kConfig, NewValues(store, 3000)).IsOk(); }},
      {"save as",
       [&] { return store.InsertConfig("另存的配置", NewValues(store, 3000)).HasValue(); }},
  };
  for (const auto& op : operations) {
    SCOPED_TRACE(op.name);
    int failedSaves = 0;
    bool saved = false;
    for (int failAt = 1; failAt < 500 && !saved; ++failAt) {
      {
        testing::FaultVfs vfs;
        vfs.FailWritesFrom(failAt);
        saved = op.save();
        if (!saved) ++failedSaves;
      }
      if (!saved) {
        SCOPED_TRACE("disk full at write " + std::to_string(failAt));
        ExpectUnchanged();
        if (HasFailure()) return;
      }
    }
    EXPECT_TRUE(saved) << "the save never got through";
    EXPECT_GT(failedSaves, 3) << "too few write points were faulted";
    EXPECT_EQ(testing::IntegrityCheck(store.DatabasePath()), "ok");
    // Back to the old state for the next operation.
    ASSERT_TRUE(testing::BuildDemoDatabase(dir.Path()));
  }
}

// A real file-size limit (the kernel refuses to grow the file) in a child process: the save
// that needs a bigger file fails, the child lives on, and the parent finds the old values.
TEST_F(ConfigFaults, AFileSizeLimitFailsTheSaveCleanly) {
  const auto size = std::filesystem::file_size(store.DatabasePath());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of killing
    rlimit limit{size, size};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    ConfigStore childStore(dir.Path());
    const bool saved = childStore.UpdateConfigValues(kConfig, NewValues(childStore, 200000)).IsOk();
    // Still alive and able to read after the failure.
    const bool reads = childStore.CurrentConfigId().HasValue();
    _exit(saved ? 1 : reads ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save succeeded; 2: no reads after it";
  ExpectUnchanged();
}

}  // namespace
}  // namespace orvanta

// dat.db's schema versions: a seller's file from before versions is brought forward at start
// with every configuration kept, a failed upgrade leaves it byte for byte, a file of a newer
// program is only read, and the build ships the same schema the upgrade produces.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/ConfigSave.h"
#include "config/ConfigSchema.h"
#include "config/ConfigStore.h"
#include "support/FaultVfs.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using Outcome = ConfigOpenReport::Outcome;
using testing::ReadFileBytes;
using testing::TempDir;

// Rows of a query as text, one line per row, columns joined by '|'.
std::string Dump(const std::string& path, std::string_view sql) {
  std::string out;
  DbStatus read = Database::Open(path, Database::Access::kReadOnly)
                      .Value()
                      .ForEach(sql, {}, [&out](const DbRow& row) {
                        for (int i = 0; i < row.ColumnCount(); ++i) out += row.Text(i) + "|";
                        out += "\n";
                      });
  EXPECT_TRUE(read) << read.Error().message;
  return out;
}

std::string Schema(const std::string& path) {
  return Dump(path, "select type, name, tbl_name, sql from sqlite_master order by type, name");
}

// What a seller has: the configurations with their values, the components with their templates.
std::string Contents(const std::string& path) {
  return Dump(path, "select id, 配置名称, 是否当前配置 from 配置名称表 order by id") +
         Dump(path,
              "select 配置_fk_id, 组件外键id值, 组件对应值 from 配置项目表 "
              "order by 配置_fk_id, 组件外键id值") +
         Dump(path, "select 组件id, 组件名称, 组件模板 from 组件配置表 order by 组件id");
}

int FileVersion(const std::string& path) {
  return Database::Open(path, Database::Access::kReadOnly).Value().UserVersion().Value();
}

// A landed-version file (user_version 0) as a seller has it: two saved configurations, the
// second current, values with quotes and line breaks.
std::string SellersLandedFile(const TempDir& dir) {
  EXPECT_TRUE(testing::BuildLandedDatabase(dir.Path()));
  ConfigStore store(dir.Path());
  std::vector<ComponentValue> values;
  for (const ComponentRow& c : store.ReadComponents().Value())
    values.push_back({c.组件id, "<data>卖家's 值\r\n" + std::to_string(c.组件id) + "</data>"});
  EXPECT_TRUE(store.InsertConfig("夏季'促销", values, /*makeCurrent=*/true).HasValue());
  EXPECT_TRUE(store.UpdateConfigValues("默认配置", {{1, "<data>旧标题</data>"}}));
  EXPECT_EQ(FileVersion(dir.File("dat.db")), 0);
  return dir.File("dat.db");
}

TEST(ConfigSchema, ALandedFileIsBroughtForwardWithEveryConfigurationKept) {
  TempDir dir;
  const std::string path = SellersLandedFile(dir);
  const std::string before = Contents(path);

  ConfigStore store(dir.Path());
  ConfigOpenReport report = store.Open();
  EXPECT_EQ(report.outcome, Outcome::kReady);
  EXPECT_EQ(report.fileVersion, 0);
  EXPECT_EQ(report.message, "");
  EXPECT_EQ(FileVersion(path), ConfigSchemaVersion());
  EXPECT_EQ(Contents(path), before);
  EXPECT_EQ(testing::IntegrityCheck(path), "ok");
  EXPECT_EQ(store.EffectiveValue("默认配置", "标题列表框").Value(), "<data>旧标题</data>");
  EXPECT_EQ(store.ListConfigs(store.CurrentConfigId().Value())->at(0).配置名称, "夏季'促销");

  // Opened again (the next start): nothing left to do, nothing written.
  const std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(ConfigStore(dir.Path()).Open().outcome, Outcome::kReady);
  EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST(ConfigSchema, TheBuildShipsWhatAnUpgradeProduces) {
  const std::string shipped = std::string(ORVANTA_BIN_DIR) + "/dat.db";
  ASSERT_TRUE(std::filesystem::exists(shipped)) << "the build makes " << shipped;
  TempDir dir;
  ASSERT_TRUE(testing::BuildLandedDatabase(dir.Path()));
  ASSERT_EQ(ConfigStore(dir.Path()).Open().outcome, Outcome::kReady);

  EXPECT_EQ(FileVersion(shipped), ConfigSchemaVersion());
  EXPECT_EQ(Schema(shipped), Schema(dir.File("dat.db")));
  EXPECT_EQ(Contents(shipped), Contents(dir.File("dat.db")));
}

// The disk refuses the upgrade at its 1st, 2nd, ... write (full, or write-protected): the seller
// is told, and once the disk is back (the next start) the file is byte for byte what it was, with
// every configuration. A write that failed half way may leave SQLite's journal, which the next
// connection rolls back: that is part of "as it was".
TEST(ConfigSchema, AFailedUpgradeLeavesTheFileAsItWasAndSaysSo) {
  TempDir dir;
  const std::string path = SellersLandedFile(dir);
  const std::string before = ReadFileBytes(path);
  const std::string contents = Contents(path);
  auto expectFailedAndUntouched = [&](const ConfigOpenReport& report) {
    EXPECT_EQ(report.outcome, Outcome::kMigrationFailed);
    EXPECT_NE(report.message.find("升级失败，文件保持原样"), std::string::npos) << report.message;
    EXPECT_NE(report.error.code, 0);
    ConfigStore later(dir.Path());
    EXPECT_EQ(later.ListConfigs()->size(), 2u);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(Contents(path), contents);
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
  };
  ConfigOpenReport report;
  {
    testing::FaultVfs vfs;
    vfs.SetReadOnly(true);
    ConfigStore store(dir.Path());
    report = store.Open();
    // The file is still in use for this run.
    EXPECT_EQ(store.ListConfigs()->size(), 2u);
  }
  expectFailedAndUntouched(report);
  EXPECT_NE(report.message.find("只读"), std::string::npos) << report.message;

  bool upgraded = false;
  int failures = 0;
  for (int failAt = 1; failAt < 50 && !upgraded; ++failAt) {
    SCOPED_TRACE("disk full at write " + std::to_string(failAt));
    {
      testing::FaultVfs vfs;
      vfs.FailWritesFrom(failAt);
      report = ConfigStore(dir.Path()).Open();
    }
    upgraded = report.outcome == Outcome::kReady;
    if (!upgraded) {
      ++failures;
      expectFailedAndUntouched(report);
      if (HasFailure()) return;
    }
  }
  EXPECT_TRUE(upgraded);
  EXPECT_GE(failures, 2) << "too few write points were faulted";
  EXPECT_EQ(FileVersion(path), ConfigSchemaVersion());
  EXPECT_EQ(Contents(path), contents);
}

TEST(ConfigSchema, AFileOfANewerProgramIsOnlyReadAndSavesAreRefused) {
  TempDir dir;
  ASSERT_TRUE(testing::BuildDemoDatabase(dir.Path()));
  const std::string path = dir.File("dat.db");
  ASSERT_TRUE(Database::Open(path, Database::Access::kReadWrite)
                  .Value()
                  .SetUserVersion(ConfigSchemaVersion() + 1));
  const std::string before = ReadFileBytes(path);
  const auto written = std::filesystem::last_write_time(path);

  ConfigStore store(dir.Path());
  ConfigOpenReport report = store.Open();
  EXPECT_EQ(report.outcome, Outcome::kNewerReadOnly);
  EXPECT_EQ(report.fileVersion, ConfigSchemaVersion() + 1);
  EXPECT_EQ(report.message, "配置数据库来自较新版本的程序，本次以只读方式打开，修改不会保存。");
  // Everything reads as usual.
  EXPECT_EQ(store.ListConfigs()->size(), 1u);
  EXPECT_FALSE(store.EffectiveValue("默认配置", "标题列表框")->empty());

  // Every write is refused with the seller's text.
  const std::string refusal = store.WriteRefusal();
  EXPECT_NE(refusal.find("较新版本"), std::string::npos);
  SaveSources none;
  none.currentConfigName = "默认配置";
  const DbStatus writes[] = {
      SaveConfigurationValues(store, "默认配置", none),
      DbStatus::FailureOf(SaveConfigurationValuesAs(store, "新配置", none)),
      store.UpdateConfigValues("默认配置", {{1, "x"}}),
      DbStatus::FailureOf(store.InsertConfig("新配置", {})),
      store.MarkCurrentConfig(1),
      store.DeleteConfig(2),
  };
  for (const DbStatus& w : writes) {
    EXPECT_FALSE(w);
    EXPECT_EQ(w.Error().code, DbError::kRefused);
    EXPECT_EQ(w.Error().message, refusal);
  }
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

}  // namespace
}  // namespace orvanta

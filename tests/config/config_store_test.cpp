#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "config/ConfigStore.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using testing::BuildDemoDatabase;
using testing::ReadFileBytes;
using testing::TempDir;

std::vector<ComponentValue> ValuesFor(const std::vector<ComponentRow>& components,
                                      const std::string& tag) {
  std::vector<ComponentValue> values;
  for (const ComponentRow& c : components) {
    values.push_back({c.组件id, "<data>" + tag + "-" + std::to_string(c.组件id) + "</data>"});
  }
  return values;
}

class ConfigStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BuildDemoDatabase(dir_.Path()));
    components_ = store_.ReadComponents();
    ASSERT_EQ(components_.size(), 11u);
  }

  std::int64_t Count(const std::string& table) {
    SqlRows rows = store_.Query("select count(*) as n from " + table);
    return rows.empty() ? -1 : rows.front().Int("n");
  }

  // Every stored value of a configuration, by component id.
  std::map<int, std::string> StoredValues(int configId) {
    std::map<int, std::string> out;
    for (const SqlRow& row :
         store_.Query("select 组件外键id值, 组件对应值 from 配置项目表 where 配置_fk_id = ?",
                      {std::int64_t{configId}})) {
      out[static_cast<int>(row.Int("组件外键id值"))] = row.Text("组件对应值");
    }
    return out;
  }

  TempDir dir_;
  ConfigStore store_{dir_.Path()};
  std::vector<ComponentRow> components_;
};

TEST_F(ConfigStoreTest, ShipsElevenComponentsAndACurrentDefaultConfiguration) {
  const char* names[] = {"标题列表框",     "内容编辑框",     "发布间隔编辑框组", "图片设置选项卡",
                         "段落设置选项卡", "参数设置选项卡", "发布单选框组",     "标题设置选项卡",
                         "登录面板参数",   "优化排名选项卡", "附加标签"};
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(components_[i].组件名称, names[i]);
  int current = store_.CurrentConfigId();
  EXPECT_NE(current, 0);
  std::vector<ConfigRow> configs = store_.ListConfigs();
  ASSERT_EQ(configs.size(), 1u);
  EXPECT_EQ(configs[0].配置名称, "默认配置");
  EXPECT_EQ(configs[0].id, current);
  EXPECT_EQ(configs[0].是否当前配置, 1);
  for (const ComponentRow& c : components_) {
    auto stored = store_.ReadComponentValue("默认配置", c.组件名称);
    EXPECT_EQ(stored.组件对应值, c.组件模板) << c.组件名称;
    EXPECT_EQ(stored.组件模板, c.组件模板) << c.组件名称;
  }
}

TEST_F(ConfigStoreTest, NamesWithQuotesPercentSignsAndSqlAreStoredAndFoundIntact) {
  const std::string names[] = {
      "卖家's 配置", "100%", "a%' or '1'='1", "'); drop table 配置名称表; --", "名\"字\"", "_",
  };
  for (const std::string& name : names) {
    InsertConfigResult inserted = store_.InsertConfig(name, ValuesFor(components_, name));
    ASSERT_TRUE(inserted.ok) << name;
    EXPECT_EQ(store_.ConfigIdByName(name), inserted.id) << name;
    std::vector<ConfigRow> one = store_.ListConfigs(inserted.id);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].配置名称, name);
    EXPECT_EQ(store_.EffectiveValue(name, "标题列表框"), "<data>" + name + "-1</data>");
  }
  // No pattern matching, no injected statement.
  EXPECT_EQ(store_.ConfigIdByName("%"), 0);
  EXPECT_EQ(store_.ConfigIdByName("a%"), 0);
  EXPECT_EQ(store_.ListConfigs().size(), 1u + std::size(names));
  EXPECT_EQ(store_.ReadComponents().size(), 11u);
}

TEST_F(ConfigStoreTest, InsertConfigOfAnExistingNameChangesNothing) {
  auto names = Count("配置名称表"), items = Count("配置项目表");
  InsertConfigResult r = store_.InsertConfig("默认配置", ValuesFor(components_, "dup"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(Count("配置名称表"), names);
  EXPECT_EQ(Count("配置项目表"), items);
}

TEST_F(ConfigStoreTest, InsertConfigWhoseThirdItemFailsLeavesNoTrace) {
  ASSERT_TRUE(store_.Execute(
      "create trigger third_fails before insert on 配置项目表 "
      "when (select count(*) from 配置项目表 where 配置_fk_id = new.配置_fk_id) >= 2 "
      "begin select raise(abort, 'full'); end"));
  auto names = Count("配置名称表"), items = Count("配置项目表");
  InsertConfigResult r = store_.InsertConfig("新配置", ValuesFor(components_, "x"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(store_.ConfigIdByName("新配置"), 0);
  EXPECT_EQ(Count("配置名称表"), names);
  EXPECT_EQ(Count("配置项目表"), items);
}

TEST_F(ConfigStoreTest, DeleteRefusesTheCurrentConfigurationAndRemovesOthersWhole) {
  int current = store_.CurrentConfigId();
  auto names = Count("配置名称表"), items = Count("配置项目表");
  EXPECT_FALSE(store_.DeleteConfig(current));
  EXPECT_EQ(Count("配置名称表"), names);
  EXPECT_EQ(Count("配置项目表"), items);

  InsertConfigResult other = store_.InsertConfig("其他", ValuesFor(components_, "o"));
  ASSERT_TRUE(other.ok);
  EXPECT_TRUE(store_.DeleteConfig(other.id));
  EXPECT_EQ(Count("配置名称表"), names);
  EXPECT_EQ(Count("配置项目表"), items);
  EXPECT_TRUE(StoredValues(other.id).empty());
}

TEST_F(ConfigStoreTest, MarkCurrentConfigMovesTheSingleMark) {
  InsertConfigResult other = store_.InsertConfig("其他", ValuesFor(components_, "o"));
  ASSERT_TRUE(other.ok);
  EXPECT_EQ(store_.ListConfigs(other.id).at(0).是否当前配置, 0);  // a new row is not current
  EXPECT_TRUE(store_.MarkCurrentConfig(other.id));
  EXPECT_EQ(store_.CurrentConfigId(), other.id);
  EXPECT_EQ(Count("配置名称表 where 是否当前配置 = 1"), 1);
  // Marking an id that does not exist leaves no configuration current.
  EXPECT_TRUE(store_.MarkCurrentConfig(999));
  EXPECT_EQ(store_.CurrentConfigId(), 0);
}

TEST_F(ConfigStoreTest, EffectiveValueFallsBackToTheTemplate) {
  const std::string titlesTemplate = store_.ReadComponentTemplate("标题列表框");
  ASSERT_FALSE(titlesTemplate.empty());
  // A configuration with an item row for the title list only.
  InsertConfigResult partial = store_.InsertConfig("部分", {{1, "<data>mine</data>"}});
  ASSERT_TRUE(partial.ok);
  EXPECT_EQ(store_.EffectiveValue("部分", "标题列表框"), "<data>mine</data>");
  auto missing = store_.ReadComponentValue("部分", "附加标签");
  EXPECT_EQ(missing.组件对应值, "");
  EXPECT_EQ(missing.组件模板, "");
  EXPECT_EQ(store_.EffectiveValue("部分", "附加标签"), store_.ReadComponentTemplate("附加标签"));
  // No configuration at all, or an unknown one.
  EXPECT_EQ(store_.EffectiveValue("", "标题列表框"), titlesTemplate);
  EXPECT_EQ(store_.EffectiveValue("没有", "标题列表框"), titlesTemplate);
  // An empty stored value gives the template too.
  ASSERT_TRUE(store_.UpdateConfigValues("部分", {{1, ""}}));
  EXPECT_EQ(store_.EffectiveValue("部分", "标题列表框"), titlesTemplate);
  // An update of a component without an item row succeeds and creates nothing.
  EXPECT_TRUE(store_.UpdateConfigValues("部分", {{11, "<data>x</data>"}}));
  EXPECT_EQ(StoredValues(partial.id).size(), 1u);
  EXPECT_EQ(store_.ReadComponentTemplate("没有这个组件"), "");
}

TEST_F(ConfigStoreTest, AComponentWithAnEmptyTemplateNeverShowsItsStoredValue) {
  ASSERT_EQ(store_.ReadComponentTemplate("优化排名选项卡"), "");
  ASSERT_TRUE(store_.UpdateConfigValues("默认配置", {{10, "<data>stored</data>"}}));
  EXPECT_EQ(store_.ReadComponentValue("默认配置", "优化排名选项卡").组件对应值,
            "<data>stored</data>");
  EXPECT_EQ(store_.EffectiveValue("默认配置", "优化排名选项卡"), "");
}

TEST_F(ConfigStoreTest, CurrentConfigIdIsZeroWhenNothingIsMarked) {
  ASSERT_TRUE(store_.Execute("update 配置名称表 set 是否当前配置 = 0"));
  EXPECT_EQ(store_.CurrentConfigId(), 0);
  ASSERT_TRUE(store_.Execute("update 配置名称表 set 是否当前配置 = null"));
  EXPECT_EQ(store_.CurrentConfigId(), 0);
}

TEST_F(ConfigStoreTest, UpdateConfigValuesIsAllOrNothing) {
  int id = store_.CurrentConfigId();
  std::map<int, std::string> before = StoredValues(id);
  ASSERT_EQ(before.size(), 11u);
  ASSERT_TRUE(store_.Execute(
      "create trigger third_fails before update on 配置项目表 when new.组件外键id值 = 3 "
      "begin select raise(abort, 'no'); end"));
  EXPECT_FALSE(store_.UpdateConfigValues("默认配置", ValuesFor(components_, "new")));
  EXPECT_EQ(StoredValues(id), before);

  ASSERT_TRUE(store_.Execute("drop trigger third_fails"));
  EXPECT_TRUE(store_.UpdateConfigValues("默认配置", ValuesFor(components_, "new")));
  EXPECT_EQ(StoredValues(id).at(3), "<data>new-3</data>");
  // Saving into a configuration that does not exist is a failure, not a silent success.
  EXPECT_FALSE(store_.UpdateConfigValues("没有", ValuesFor(components_, "x")));
}

TEST_F(ConfigStoreTest, LowLevelStatementsBindValuesAndRunOneStatementOnly) {
  ASSERT_TRUE(store_.BeginTransaction("一个事务"));
  ASSERT_TRUE(store_.Execute("insert into 配置名称表 (配置名称) values (?)", {"临时"}));
  std::int64_t id = store_.LastInsertId();
  EXPECT_GT(id, 0);
  SqlRows rows = store_.Query("select id, 配置名称 from 配置名称表 where id = ?", {id});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Text("配置名称"), "临时");
  EXPECT_EQ(rows[0].Text("没有"), "");
  ASSERT_TRUE(store_.RollbackTransaction("一个事务"));
  EXPECT_EQ(store_.ConfigIdByName("临时"), 0);

  EXPECT_FALSE(store_.Execute("update 配置名称表 set 是否当前配置 = 0; drop table 配置项目表"));
  EXPECT_EQ(store_.CurrentConfigId(), 1);
  EXPECT_FALSE(store_.Execute("select ?", {}));  // a parameter left unbound
  EXPECT_TRUE(store_.Query("select * from 没有的表").empty());
  EXPECT_TRUE(store_.Close());
  EXPECT_EQ(store_.LastInsertId(), 0);
}

TEST_F(ConfigStoreTest, AnotherConnectionsWriteIsWaitedForNotFailed) {
  // A second connection (another copy of the program) holds the write lock for a moment.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(store_.DatabasePath().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  EXPECT_TRUE(store_.UpdateConfigValues("默认配置", ValuesFor(components_, "later")));
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(store_.EffectiveValue("默认配置", "附加标签"), "<data>later-11</data>");
}

// Without a usable database every operation fails quietly and nothing is created.
void ExpectEverythingFails(ConfigStore& store) {
  EXPECT_FALSE(store.Open());
  EXPECT_TRUE(store.Query("select * from 配置名称表").empty());
  EXPECT_FALSE(store.Execute("update 配置名称表 set 是否当前配置 = 0"));
  EXPECT_FALSE(store.BeginTransaction());
  EXPECT_TRUE(store.ReadComponents().empty());
  EXPECT_EQ(store.EffectiveValue("默认配置", "标题列表框"), "");
  EXPECT_EQ(store.ReadComponentTemplate("标题列表框"), "");
  EXPECT_EQ(store.CurrentConfigId(), 0);
  EXPECT_EQ(store.ConfigIdByName("默认配置"), 0);
  EXPECT_TRUE(store.ListConfigs().empty());
  EXPECT_FALSE(store.MarkCurrentConfig(1));
  EXPECT_FALSE(store.UpdateConfigValues("默认配置", {{1, "x"}}));
  EXPECT_FALSE(store.InsertConfig("新", {{1, "x"}}).ok);
  EXPECT_FALSE(store.DeleteConfig(1));
  EXPECT_TRUE(store.Close());
}

TEST(ConfigStoreWithoutDatabase, AMissingFileIsNeverCreated) {
  TempDir dir;
  ConfigStore store(dir.Path());
  ExpectEverythingFails(store);
  EXPECT_FALSE(std::filesystem::exists(dir.File("dat.db")));
}

TEST(ConfigStoreWithoutDatabase, ACorruptFileFailsQuietlyAndStaysAsItWas) {
  TempDir dir;
  ASSERT_TRUE(BuildDemoDatabase(dir.Path()));
  const std::string good = ReadFileBytes(dir.File("dat.db"));
  const std::string corrupt[] = {
      std::string(8192, 'x'),
      "SQLite format 3" + std::string(1, '\0') + std::string(100, '\xff'),
  };
  for (const std::string& bytes : corrupt) {
    dir.Write("dat.db", bytes);
    ConfigStore store(dir.Path());
    ExpectEverythingFails(store);
    EXPECT_EQ(ReadFileBytes(dir.File("dat.db")), bytes);
  }
  // A real database cut short: whatever is read, nothing crashes.
  dir.Write("dat.db", good.substr(0, good.size() / 2));
  ConfigStore store(dir.Path());
  (void)store.ReadComponents();
  (void)store.EffectiveValue("默认配置", "标题列表框");
  (void)store.UpdateConfigValues("默认配置", {{1, "x"}});
}

}  // namespace
}  // namespace orvanta

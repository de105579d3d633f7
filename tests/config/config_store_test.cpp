/*
 * Runs ConfigStore against a real SQLite file built in a temporary folder. Tests act through the
 * store, then check with its own reads or with separate SQL on the file, which sees only what was
 * committed. Triggers planted by the same raw SQL make one chosen row fail, and that is how
 * rollback is provoked. The checks keep three outcomes apart: a value, missing, and failed with an
 * error. The last two tests do without the fixture because they need the file absent or damaged.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "config/ConfigStore.h"
#include "platform/Database.h"
#include "support/RawSql.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using testing::BuildDemoDatabase;
using testing::ReadFileBytes;
using testing::TempDir;

// Each text carries both the tag and the component id, so a check can tell which save wrote it and
// for which component: tag "new" and id 3 give "<data>new-3</data>".
std::vector<ComponentValue> ValuesFor(const std::vector<ComponentRow>& components,
                                      const std::string& tag) {
  std::vector<ComponentValue> values;
  for (const ComponentRow& c : components) {
    values.push_back({c.组件id, "<data>" + tag + "-" + std::to_string(c.组件id) + "</data>"});
  }
  return values;
}

// The store is constructed while the folder is still empty, and SetUp builds the database
// afterwards, so these tests rely on the store opening the file later than its constructor. A
// failed assertion in SetUp keeps the test body from running.
class ConfigStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BuildDemoDatabase(dir_.Path()));
    components_ = store_.ReadComponents().Value();
    ASSERT_EQ(components_.size(), 11u);
  }

  // The argument is pasted in after "from", so it may carry a condition as well as a table name,
  // as the count of marked configurations does.
  std::int64_t Count(const std::string& table) {
    return testing::QueryNumber(store_.DatabasePath(), "select count(*) from " + table);
  }
  // An ASSERT in a helper returns from the helper alone; the test that called it goes on, with the
  // failure recorded.
  void Execute(const std::string& sql) {
    ASSERT_TRUE(testing::ExecuteSql(store_.DatabasePath(), sql)) << sql;
  }

  // Every stored value of a configuration, by component id.
  std::map<int, std::string> StoredValues(int configId) {
    // Reads over a connection of its own, so uncommitted work of the store cannot show up here.
    // The map keeps one entry per component: two item rows for the same component would collapse
    // into one, so its size counts components rather than rows.
    std::map<int, std::string> out;
    EXPECT_TRUE(Database::Open(store_.DatabasePath(), Database::Access::kReadOnly)
                    .Value()
                    .ForEach("select 组件外键id值, 组件对应值 from 配置项目表 where 配置_fk_id = ?",
                             {configId}, [&out](const DbRow& row) {
                               out[static_cast<int>(row.Int(0))] = row.Text(1);
                             }));
    return out;
  }

  // Declared before store_, which takes its path: members are built in this order and destroyed in
  // reverse, so the store is gone before the folder object is.
  TempDir dir_;
  ConfigStore store_{dir_.Path()};
  std::vector<ComponentRow> components_;
};

TEST_F(ConfigStoreTest, ShipsElevenComponentsAndACurrentDefaultConfiguration) {
  // The order matters beyond this test. Others use component ids as plain numbers: 1 for the title
  // list, 10 for 优化排名选项卡 and 11 for 附加标签.
  const char* names[] = {"标题列表框",     "内容编辑框",     "发布间隔编辑框组", "图片设置选项卡",
                         "段落设置选项卡", "参数设置选项卡", "发布单选框组",     "标题设置选项卡",
                         "登录面板参数",   "优化排名选项卡", "附加标签"};
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(components_[i].组件名称, names[i]);
  int current = store_.CurrentConfigId().Value();
  std::vector<ConfigRow> configs = store_.ListConfigs().Value();
  ASSERT_EQ(configs.size(), 1u);
  EXPECT_EQ(configs[0].配置名称, "默认配置");
  EXPECT_EQ(configs[0].id, current);
  EXPECT_EQ(configs[0].是否当前配置, 1);
  for (const ComponentRow& c : components_) {
    // The shipped configuration starts out equal to the templates, also for the component whose
    // template is empty.
    auto stored = store_.ReadComponentValue("默认配置", c.组件名称).Value();
    EXPECT_EQ(stored.组件对应值, c.组件模板) << c.组件名称;
    EXPECT_EQ(stored.组件模板, c.组件模板) << c.组件名称;
  }
}

TEST_F(ConfigStoreTest, NamesWithQuotesPercentSignsAndSqlAreStoredAndFoundIntact) {
  const std::string names[] = {
      "卖家's 配置", "100%", "a%' or '1'='1", "'); drop table 配置名称表; --", "名\"字\"", "_",
  };
  for (const std::string& name : names) {
    // The name goes into the values too, so the same awkward characters travel through both the
    // name column and the value column.
    DbResult<int> inserted = store_.InsertConfig(name, ValuesFor(components_, name));
    ASSERT_TRUE(inserted.HasValue()) << name << ": " << inserted.Error().message;
    EXPECT_EQ(store_.ConfigIdByName(name).Value(), *inserted) << name;
    std::vector<ConfigRow> one = store_.ListConfigs(*inserted).Value();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].配置名称, name);
    EXPECT_EQ(store_.EffectiveValue(name, "标题列表框").Value(), "<data>" + name + "-1</data>");
  }
  // No pattern matching, no injected statement.
  EXPECT_TRUE(store_.ConfigIdByName("%").IsMissing());
  // Under LIKE this would find the stored name that begins with "a%", and the "%" above would find
  // any name.
  EXPECT_TRUE(store_.ConfigIdByName("a%").IsMissing());
  // The default configuration plus the six names gives seven; a name run as SQL would have changed
  // this count or broken the read.
  EXPECT_EQ(store_.ListConfigs()->size(), 1u + std::size(names));
  EXPECT_EQ(store_.ReadComponents()->size(), 11u);
}

TEST_F(ConfigStoreTest, RefusalsSayWhyAndChangeNothing) {
  // Taken before the refusals and compared at the end, so a refused call that left even one row
  // behind is noticed.
  auto names = Count("配置名称表"), items = Count("配置项目表");
  DbResult<int> duplicate = store_.InsertConfig("默认配置", ValuesFor(components_, "dup"));
  ASSERT_TRUE(duplicate.IsFailed());
  EXPECT_EQ(duplicate.Error().code, DbError::kRefused);
  EXPECT_NE(duplicate.Error().message.find("已存在"), std::string::npos);

  // The current configuration cannot be deleted; another one has to be marked first.
  DbStatus current = store_.DeleteConfig(store_.CurrentConfigId().Value());
  ASSERT_FALSE(current);
  EXPECT_EQ(current.Error().code, DbError::kRefused);

  // Saving into a configuration that does not exist is a refusal, not a silent success.
  DbStatus gone = store_.UpdateConfigValues("没有", ValuesFor(components_, "x"));
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.Error().code, DbError::kRefused);

  EXPECT_EQ(Count("配置名称表"), names);
  EXPECT_EQ(Count("配置项目表"), items);
}

TEST_F(ConfigStoreTest, InsertConfigWhoseThirdItemFailsLeavesNoTrace) {
  // The trigger is stored in the database file, so it also fires for the store's own connection.
  // It counts the items the new configuration already has: the first insert sees 0, the second 1,
  // and the third sees 2 and aborts. Two accepted items are then waiting to be rolled back along
  // with the name row.
  Execute(
      "create trigger third_fails before insert on 配置项目表 "
      "when (select count(*) from 配置项目表 where 配置_fk_id = new.配置_fk_id) >= 2 "
      "begin select raise(abort, 'full'); end");
  auto names = Count("配置名称表"), items = Count("配置项目表");
  // The last argument asks for the new configuration to become current as well, so the rollback
  // has to cover the mark too.
  DbResult<int> r = store_.InsertConfig("新配置", ValuesFor(components_, "x"), true);
  ASSERT_TRUE(r.IsFailed());
  EXPECT_EQ(r.Error().message, "full");  // SQLite's own message reaches the caller
  EXPECT_TRUE(store_.ConfigIdByName("新配置").IsMissing());
  EXPECT_EQ(Count("配置名称表"), names);
  EXPECT_EQ(Count("配置项目表"), items);
  EXPECT_EQ(store_.CurrentConfigId().Value(), 1);  // the mark did not move either
}

TEST_F(ConfigStoreTest, DeleteRemovesAConfigurationWhole) {
  auto names = Count("配置名称表"), items = Count("配置项目表");
  DbResult<int> other = store_.InsertConfig("其他", ValuesFor(components_, "o"));
  ASSERT_TRUE(other.HasValue());
  // A configuration that is not current may be deleted, and its item rows must go with it; the
  // counts below return to their starting values only if both tables were cleaned.
  EXPECT_TRUE(store_.DeleteConfig(*other));
  EXPECT_EQ(Count("配置名称表"), names);
  EXPECT_EQ(Count("配置项目表"), items);
  EXPECT_TRUE(StoredValues(*other).empty());
  EXPECT_TRUE(store_.DeleteConfig(*other));  // already gone: nothing to do
}

TEST_F(ConfigStoreTest, MarkCurrentConfigMovesTheSingleMark) {
  DbResult<int> other = store_.InsertConfig("其他", ValuesFor(components_, "o"));
  ASSERT_TRUE(other.HasValue());
  EXPECT_EQ(store_.ListConfigs(*other)->at(0).是否当前配置, 0);  // a new row is not current
  EXPECT_TRUE(store_.MarkCurrentConfig(*other));
  EXPECT_EQ(store_.CurrentConfigId().Value(), *other);
  // CurrentConfigId gives a single id and would not reveal a second marked row, so the marks
  // themselves are counted.
  EXPECT_EQ(Count("配置名称表 where 是否当前配置 = 1"), 1);
  // Save-as marks in the same transaction.
  DbResult<int> third = store_.InsertConfig("第三", ValuesFor(components_, "t"), true);
  ASSERT_TRUE(third.HasValue());
  EXPECT_EQ(store_.CurrentConfigId().Value(), *third);
  // Marking an id that does not exist leaves no configuration current.
  EXPECT_TRUE(store_.MarkCurrentConfig(999));
  EXPECT_TRUE(store_.CurrentConfigId().IsMissing());
}

TEST_F(ConfigStoreTest, EffectiveValueFallsBackToTheTemplate) {
  const std::string titlesTemplate = store_.ReadComponentTemplate("标题列表框").Value();
  // With an empty template, the comparisons below could not tell a fallback from an empty answer.
  ASSERT_FALSE(titlesTemplate.empty());
  // A configuration with an item row for the title list only.
  DbResult<int> partial = store_.InsertConfig("部分", {{1, "<data>mine</data>"}});
  ASSERT_TRUE(partial.HasValue());
  EXPECT_EQ(store_.EffectiveValue("部分", "标题列表框").Value(), "<data>mine</data>");
  // The two reads differ on purpose: ReadComponentValue reports the absent item row as missing,
  // while EffectiveValue hides that behind the template.
  EXPECT_TRUE(store_.ReadComponentValue("部分", "附加标签").IsMissing());
  EXPECT_EQ(store_.EffectiveValue("部分", "附加标签").Value(),
            store_.ReadComponentTemplate("附加标签").Value());
  // No configuration at all, or an unknown one.
  EXPECT_EQ(store_.EffectiveValue("", "标题列表框").Value(), titlesTemplate);
  EXPECT_EQ(store_.EffectiveValue("没有", "标题列表框").Value(), titlesTemplate);
  // An empty stored value gives the template too.
  ASSERT_TRUE(store_.UpdateConfigValues("部分", {{1, ""}}));
  EXPECT_EQ(store_.EffectiveValue("部分", "标题列表框").Value(), titlesTemplate);
  // An update of a component without an item row succeeds and creates nothing.
  EXPECT_TRUE(store_.UpdateConfigValues("部分", {{11, "<data>x</data>"}}));
  EXPECT_EQ(StoredValues(*partial).size(), 1u);
  // A component that does not exist has no template to fall back on, so even EffectiveValue has
  // nothing to give.
  EXPECT_TRUE(store_.ReadComponentTemplate("没有这个组件").IsMissing());
  EXPECT_TRUE(store_.EffectiveValue("默认配置", "没有这个组件").IsMissing());
}

TEST_F(ConfigStoreTest, AComponentWithAnEmptyTemplateNeverShowsItsStoredValue) {
  ASSERT_EQ(store_.ReadComponentTemplate("优化排名选项卡").Value(), "");
  // Id 10 is the component with the empty template. Its item row accepts the value and
  // ReadComponentValue returns it, yet EffectiveValue still answers with the empty template.
  ASSERT_TRUE(store_.UpdateConfigValues("默认配置", {{10, "<data>stored</data>"}}));
  EXPECT_EQ(store_.ReadComponentValue("默认配置", "优化排名选项卡")->组件对应值,
            "<data>stored</data>");
  EXPECT_EQ(store_.EffectiveValue("默认配置", "优化排名选项卡").Value(), "");
}

TEST_F(ConfigStoreTest, NoConfigurationIsCurrentWhenNothingIsMarked) {
  Execute("update 配置名称表 set 是否当前配置 = 0");
  EXPECT_TRUE(store_.CurrentConfigId().IsMissing());
  // In SQL null is not equal to 1, so an unset mark has to count as unmarked just like 0.
  Execute("update 配置名称表 set 是否当前配置 = null");
  EXPECT_TRUE(store_.CurrentConfigId().IsMissing());
}

TEST_F(ConfigStoreTest, UpdateConfigValuesIsAllOrNothing) {
  int id = store_.CurrentConfigId().Value();
  std::map<int, std::string> before = StoredValues(id);
  ASSERT_EQ(before.size(), 11u);
  // Only the row of component 3 aborts; the other ten would succeed by themselves. Comparing the
  // whole map afterwards shows any of them that stayed written.
  Execute(
      "create trigger third_fails before update on 配置项目表 when new.组件外键id值 = 3 "
      "begin select raise(abort, 'no'); end");
  EXPECT_FALSE(store_.UpdateConfigValues("默认配置", ValuesFor(components_, "new")));
  EXPECT_EQ(StoredValues(id), before);

  Execute("drop trigger third_fails");
  // The same call succeeds once the trigger is gone, which also shows that the failed save left no
  // transaction open on the store's connection.
  EXPECT_TRUE(store_.UpdateConfigValues("默认配置", ValuesFor(components_, "new")));
  EXPECT_EQ(StoredValues(id).at(3), "<data>new-3</data>");
}

TEST_F(ConfigStoreTest, AnotherConnectionsWriteIsWaitedForNotFailed) {
  // A second connection (another copy of the program) holds the write lock for a moment.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(store_.DatabasePath().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  // IMMEDIATE takes the write lock at once instead of at the first write, and it happens before
  // the thread starts, so the lock is already held when the store begins its save.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  // Succeeds only if the store waits out the lock, up to 300 ms here; a store that gave up at the
  // first busy answer would fail.
  EXPECT_TRUE(store_.UpdateConfigValues("默认配置", ValuesFor(components_, "later")));
  // The thread still uses the connection for its COMMIT, so it must be joined before the
  // connection is closed.
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(store_.EffectiveValue("默认配置", "附加标签").Value(), "<data>later-11</data>");
}

// Without a usable database every operation fails (never "nothing there") and nothing is created.
void ExpectEverythingFails(ConfigStore& store) {
  // The names and the id 1 used here exist in the demo database, so a failed lookup is due to the
  // unusable file and not to a wrong argument. IsFailed is asked for explicitly because a missing
  // result would also lack a value.
  EXPECT_TRUE(store.ReadComponents().IsFailed());
  EXPECT_TRUE(store.ReadComponentValue("默认配置", "标题列表框").IsFailed());
  EXPECT_TRUE(store.EffectiveValue("默认配置", "标题列表框").IsFailed());
  EXPECT_TRUE(store.ReadComponentTemplate("标题列表框").IsFailed());
  EXPECT_TRUE(store.CurrentConfigId().IsFailed());
  EXPECT_TRUE(store.ConfigIdByName("默认配置").IsFailed());
  EXPECT_TRUE(store.ListConfigs().IsFailed());
  EXPECT_FALSE(store.MarkCurrentConfig(1));
  EXPECT_FALSE(store.UpdateConfigValues("默认配置", {{1, "x"}}));
  EXPECT_TRUE(store.InsertConfig("新", {{1, "x"}}).IsFailed());
  EXPECT_FALSE(store.DeleteConfig(1));
}

TEST(ConfigStoreWithoutDatabase, AMissingFileFailsEveryOperationAndIsNeverCreated) {
  TempDir dir;
  ConfigStore store(dir.Path());
  ConfigOpenReport opened = store.Open();
  EXPECT_EQ(opened.outcome, ConfigOpenReport::Outcome::kMissing);
  EXPECT_NE(opened.message.find("找不到配置数据库"), std::string::npos);
  ExpectEverythingFails(store);
  // Checked after the writes as well as the reads: SQLite creates an absent file when it is opened
  // with the create flag, and an empty database would then pass for a real one.
  EXPECT_FALSE(std::filesystem::exists(dir.File("dat.db")));
}

TEST(ConfigStoreWithoutDatabase, ACorruptFileFailsEveryOperationAndStaysAsItWas) {
  TempDir dir;
  ASSERT_TRUE(BuildDemoDatabase(dir.Path()));
  const std::string good = ReadFileBytes(dir.File("dat.db"));
  // The first text has no SQLite header at all. The second has the correct 16 bytes, 15 characters
  // and a zero byte, followed by 100 bytes of 0xff, so a check of the header string alone would
  // accept it. The zero byte is added separately because a plain literal would end there.
  const std::string corrupt[] = {
      std::string(8192, 'x'),
      "SQLite format 3" + std::string(1, '\0') + std::string(100, '\xff'),
  };
  for (const std::string& bytes : corrupt) {
    dir.Write("dat.db", bytes);
    // A new store for each text, created after the bytes are written, so no connection from the
    // previous round is reused.
    ConfigStore store(dir.Path());
    ConfigOpenReport opened = store.Open();
    EXPECT_EQ(opened.outcome, ConfigOpenReport::Outcome::kBroken);
    EXPECT_FALSE(opened.message.empty());
    ExpectEverythingFails(store);
    // The attempted writes above must not repair, truncate or replace the damaged file.
    EXPECT_EQ(ReadFileBytes(dir.File("dat.db")), bytes);
  }
  // A real database cut short: whatever is read, nothing crashes.
  dir.Write("dat.db", good.substr(0, good.size() / 2));
  ConfigStore store(dir.Path());
  (void)store.Open();
  (void)store.ReadComponents();
  (void)store.EffectiveValue("默认配置", "标题列表框");
  (void)store.UpdateConfigValues("默认配置", {{1, "x"}});
}

}  // namespace
}  // namespace orvanta

// A configuration's extras: the typed settings read back exactly what they wrote and fall back to
// their defaults one by one; the store keeps them per configuration, in the transaction of the
// component values, drops them with the configuration, and serves a file no upgrade has reached.
#include <gtest/gtest.h>

#include "config/ConfigExtras.h"
#include "config/ConfigSave.h"
#include "config/ConfigStore.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

using testing::TempDir;

ConfigExtras Changed() {
  ConfigExtras e;
  e.countLimitOn = true;
  e.countLimit = "25";
  e.shutDownWhenDone = true;
  e.timedShutDownOn = true;
  e.shutDownTime = "22:30";
  e.retriesPerTitle = 2;
  e.failureLoop = true;
  e.hoursOn = true;
  e.hoursFrom = "00:00";
  e.hoursTo = "08:30";
  e.dailyCapOn = true;
  e.dailyCap = "120";
  e.timedStartOn = true;
  e.timedStart = "07:45";
  e.recentSkipOn = false;
  e.recentSkipDays = 7;
  e.autoLiveCheck = true;
  e.sequentialPictures = true;
  e.albumNumber = 4;
  e.offerTypeIndex = 1;
  e.offerKindIndex = 1;
  e.firstPage = "3";
  e.lastPage = "12";
  e.inclusionKeyword = "不锈钢 '保温杯'\r\n";
  e.inclusionPeriod = 7;
  return e;
}

TEST(ConfigExtras, EverySettingReadsBackWhatWasWritten) {
  EXPECT_EQ(ExtrasFromMap(ToMap(Changed())), Changed());
  EXPECT_EQ(ExtrasFromMap(ToMap(ConfigExtras{})), ConfigExtras{});
  // Nothing stored (a configuration of the landed version): every default.
  EXPECT_EQ(ExtrasFromMap({}), ConfigExtras{});
}

// A text that does not fit its setting costs that setting only; the others still load.
TEST(ConfigExtras, AnUnfitTextFallsBackToThatSettingsDefault) {
  struct Case {
    std::string name, text;
  };
  const Case cases[] = {
      {"发布数量_选择框", "yes"},          {"发布数量_选择框", ""},
      {"单个标题失败重发次数_组合框", "3"}, {"单个标题失败重发次数_组合框", "-1"},
      {"单个标题失败重发次数_组合框", "1x"}, {"组合框2", "0"},
      {"组合框2", "5"},                    {"组合框1", "31"},
      {"组合框1", " 7"},                   {"供求信息_组合框", "-1"},
      {"定时关机_选择框", "true"},         {"发布时段起始_时间框", "8:00"},
      {"发布时段起始_时间框", "24:00"},     {"发布时段结束_时间框", "07:60"},
      {"发布时段结束_时间框", "07-30"},
      {"每日上限_选择框", "on"},           {"定时开始_时间框", "7:45"},
      {"发布时段结束_时间框", "07-30"},    {"跳过已发布天数_数字框", "0"},
      {"跳过已发布天数_数字框", "3651"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " = \"" + c.text + "\"");
    ExtraValues stored = ToMap(Changed());
    stored[c.name] = c.text;
    stored["未来的设置"] = "x";  // a newer program's setting is no reason to fail
    ExtraValues expected = ToMap(Changed());
    expected[c.name] = ToMap(ConfigExtras{})[c.name];
    EXPECT_EQ(ToMap(ExtrasFromMap(stored)), expected);
  }
  // Texts the seller typed are kept as typed, even when they are no number.
  ExtraValues typed = ToMap(ConfigExtras{});
  typed["发布数量_编辑框"] = "八";
  typed["开始页_编辑框"] = "";
  EXPECT_EQ(ExtrasFromMap(typed).countLimit, "八");
  EXPECT_EQ(ExtrasFromMap(typed).firstPage, "");
}

class ConfigExtrasStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::BuildLandedDatabase(dir_.Path()));
    ASSERT_EQ(store_.Open().outcome, ConfigOpenReport::Outcome::kReady);
  }
  std::vector<ComponentValue> Values(const std::string& text) {
    std::vector<ComponentValue> values;
    for (const ComponentRow& c : store_.ReadComponents().Value()) values.push_back({c.组件id, text});
    return values;
  }
  int ExtraRows() {
    return static_cast<int>(Database::Open(dir_.File("dat.db"), Database::Access::kReadOnly)
                                .Value()
                                .First("select count(*) from 配置附加值表", {},
                                       [](const DbRow& row) { return row.Int(0); })
                                .Value());
  }
  TempDir dir_;
  ConfigStore store_{dir_.Path()};
};

TEST_F(ConfigExtrasStore, KeptPerConfigurationAndGoneWithIt) {
  const ExtraValues changed = ToMap(Changed());
  ASSERT_TRUE(store_.UpdateConfigValues("默认配置", Values("<data>默认</data>"), changed));
  EXPECT_EQ(store_.ReadExtras("默认配置").Value(), changed);

  // Save-as: the new configuration has its own rows; the first keeps its own.
  ExtraValues other = changed;
  other["组合框2"] = "2";
  const int id = store_.InsertConfig("夏季", Values("<data>夏季</data>"), true, other).Value();
  EXPECT_EQ(store_.ReadExtras("夏季").Value(), other);
  EXPECT_EQ(store_.ReadExtras("默认配置").Value(), changed);

  // A later save replaces a name's row; names it does not give stay.
  ASSERT_TRUE(store_.UpdateConfigValues("夏季", {}, {{"组合框2", "3"}}));
  EXPECT_EQ(store_.ReadExtras("夏季")->at("组合框2"), "3");
  EXPECT_EQ(store_.ReadExtras("夏季")->at("编辑框1"), changed.at("编辑框1"));

  ASSERT_TRUE(store_.MarkCurrentConfig(store_.ConfigIdByName("默认配置").Value()));
  ASSERT_TRUE(store_.DeleteConfig(id));
  EXPECT_EQ(ExtraRows(), static_cast<int>(changed.size()));
  EXPECT_TRUE(store_.ReadExtras("夏季")->empty());
  EXPECT_TRUE(store_.ReadExtras("").Value().empty());
}

// An older program knows nothing of the extras: deleting a configuration there still drops them.
TEST_F(ConfigExtrasStore, ALandedProgramsDeleteDropsTheExtrasToo) {
  const int id = store_.InsertConfig("旧程序删除", Values("<data/>"), false, ToMap(Changed())).Value();
  auto db = Database::Open(dir_.File("dat.db"), Database::Access::kReadWrite).Value();
  ASSERT_TRUE(db.Execute("delete from 配置名称表 where id=?", {std::int64_t{id}}));
  EXPECT_EQ(ExtraRows(), 0);
}

// The extras belong to the save: when they cannot be written, no component value is either.
TEST_F(ConfigExtrasStore, AFailedExtraLeavesTheWholeSaveUnwritten) {
  {
    auto db = Database::Open(dir_.File("dat.db"), Database::Access::kReadWrite).Value();
    ASSERT_TRUE(db.ExecuteScript(
        "CREATE TRIGGER 拒绝 BEFORE INSERT ON 配置附加值表 WHEN new.名称 = '组合框1'"
        " BEGIN SELECT RAISE(ABORT, '磁盘已满'); END;"));
  }
  const std::string before = store_.EffectiveValue("默认配置", "发布间隔编辑框组").Value();
  SaveSources sources;
  sources.currentConfigName = "默认配置";
  sources.window.intervalFrom = "99";
  sources.window.intervalTo = "199";
  sources.extras = ToMap(Changed());
  EXPECT_FALSE(SaveConfigurationValues(store_, "默认配置", sources));
  EXPECT_EQ(store_.EffectiveValue("默认配置", "发布间隔编辑框组").Value(), before);
  EXPECT_TRUE(store_.ReadExtras("默认配置")->empty());
  EXPECT_FALSE(SaveConfigurationValuesAs(store_, "另存", sources).HasValue());
  EXPECT_TRUE(store_.ConfigIdByName("另存").IsMissing());
}

// A file the upgrade has not reached (no table): its configurations load with the defaults and
// save their component values as before.
TEST(ConfigExtrasLanded, AFileWithoutTheTableLoadsDefaultsAndStillSaves) {
  TempDir dir;
  ASSERT_TRUE(testing::BuildLandedDatabase(dir.Path()));
  ConfigStore store(dir.Path());  // not opened: nothing brought forward
  EXPECT_TRUE(store.ReadExtras("默认配置").Value().empty());
  EXPECT_TRUE(store.UpdateConfigValues("默认配置", {{1, "<data>旧</data>"}}, ToMap(Changed())));
  EXPECT_EQ(store.EffectiveValue("默认配置", "标题列表框").Value(), "<data>旧</data>");

  // Brought forward at the next start: still the defaults until a save writes extras.
  ASSERT_EQ(store.Open().outcome, ConfigOpenReport::Outcome::kReady);
  EXPECT_EQ(ExtrasFromMap(store.ReadExtras("默认配置").Value()), ConfigExtras{});
}

}  // namespace
}  // namespace orvanta

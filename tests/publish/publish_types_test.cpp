/*
 * Checks how PublishTypeList stores publish types and which of them is current. Each test fills a
 * list through Add or ReplaceAll and reads it back through Field, Current and Size. Positions
 * count from 1, so 0 or a position past the end reads as empty text, and Current gives 0 while
 * nothing is checked.
 */
#include <gtest/gtest.h>

#include "publish/PublishTypes.h"

namespace orvanta {
namespace {

// The address and success text are derived from the title, so entries stay distinguishable:
// Type("a") posts to a path ending in /post/a and expects "ok a".
PublishType Type(std::string title, std::string checked = "false", std::string disabled = "") {
  PublishType t;
  t.发布类型标题 = std::move(title);
  t.发布类型是否选中 = std::move(checked);
  t.是否禁用 = std::move(disabled);
  t.发布类型POST地址 = "http://offer.1688.com/post/" + t.发布类型标题;
  t.发布成功文本 = "ok " + t.发布类型标题;
  return t;
}

TEST(PublishTypeList, FieldsByTheirNamesAndNothingElse) {
  PublishTypeList list;
  PublishType t = Type("供应信息", "yes", "TRUE");
  t.发布内容模式 = "m";
  t.发布web引用页面 = "http://w";
  t.发布类型名字 = "n";
  t.发布模式 = "p";
  ASSERT_TRUE(list.Add(t));
  const std::pair<const char*, const char*> cases[] = {
      {"发布内容模式", "m"},
      {"发布web引用页面", "http://w"},
      {"发布类型是否选中", "false"},  // normalised: only "true" is true
      {"发布类型名字", "n"},
      {"发布类型POST地址", "http://offer.1688.com/post/供应信息"},
      {"发布成功文本", "ok 供应信息"},
      {"发布类型标题", "供应信息"},
      {"是否禁用", "false"},
      {"发布模式", "p"},
      {"发布类型", ""},
      {"", ""},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(list.Field(1, name), want) << name;
  EXPECT_EQ(list.Field(0, "发布类型标题"), "");
  EXPECT_EQ(list.Field(2, "发布类型标题"), "");
  EXPECT_EQ(list.Current(), 0);
}

TEST(PublishTypeList, AtMostFourAndTheCheckedOneIsCurrent) {
  PublishTypeList list;
  int changes = 0;
  ObserverHandle observer = list.AddObserver([&] { ++changes; });
  list.ReplaceAll({Type("a"), Type("b", "true"), Type("c"), Type("d"), Type("e", "true")});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.Size(), 4u);
  EXPECT_EQ(list.Current(), 2);  // the fifth, though checked, never entered
  EXPECT_FALSE(list.Add(Type("f")));

  list.Select(3);
  EXPECT_EQ(list.Current(), 3);
  EXPECT_EQ(list.Field(3, "发布类型是否选中"), "true");
  EXPECT_EQ(list.Field(2, "发布类型是否选中"), "false");  // one radio group
  // Position 9 lies outside the four entries, so the selection stays at 3. The final count of 3
  // covers the first fill, Select(3) and the emptying; refused calls stay silent.
  list.Select(9);
  EXPECT_EQ(list.Current(), 3);

  list.ReplaceAll({});
  EXPECT_EQ(list.Size(), 0u);
  EXPECT_EQ(list.Current(), 0);
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace orvanta

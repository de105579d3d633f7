/*
 * Runs the title generator on small word lists and compares the whole resulting list, order
 * included, since both the loop order and the dropping of duplicates decide which row a title
 * gets. Generate and Titles reduce a list to its texts for the table of cases; the row numbers and
 * the returned counts are checked in the tests that call GenerateTitles directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "titles/TitleGenerator.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

using Words = std::vector<std::string>;

std::vector<std::string> Titles(const TitleList& list) {
  std::vector<std::string> out;
  for (const auto& r : list.Rows()) out.push_back(r.title);
  return out;
}

std::vector<std::string> Generate(TitleList& list, TitleGeneratorInput in) {
  GenerateTitles(in, list);
  return Titles(list);
}

// The first list is the outermost loop and the third the innermost, so with 4, 3 and 7 words the
// title for words i, j, k stands at i*21 + j*7 + k: row 7 is (0, 1, 0) and row 83 is (3, 2, 6).
TEST(TitleGeneratorTest, InitialPatternAndListsGiveEightyFourTitlesInLoopOrder) {
  TitleGeneratorInput in{"从内蒙古到【字符1】在到【字符2】【字符3】",
                         SplitWordList("北京\r\n上海\r\n天津\r\n厦门"),
                         SplitWordList("麦当劳\r\n肯德基\r\n家乐福"),
                         SplitWordList("要多久\r\n要多长时间\r\n远不远？\r\n打的要多少钱？\r\n"
                                       "坐公交要多久？\r\n开车要多久？\r\n有直达车吗？")};
  TitleList list;
  // Overwritten by each callback, so it ends as the last count reported; starting from 0 makes the
  // check fail if the callback never runs.
  size_t rowsSeen = 0;
  EXPECT_EQ(GenerateTitles(in, list, [&](size_t n) { rowsSeen = n; }), 84u);
  EXPECT_EQ(rowsSeen, 84u);
  auto t = Titles(list);
  ASSERT_EQ(t.size(), 84u);
  EXPECT_EQ(t[0], "从内蒙古到北京在到麦当劳要多久");
  EXPECT_EQ(t[1], "从内蒙古到北京在到麦当劳要多长时间");
  EXPECT_EQ(t[7], "从内蒙古到北京在到肯德基要多久");
  EXPECT_EQ(t[83], "从内蒙古到厦门在到家乐福有直达车吗？");
  EXPECT_EQ(list.Row(83)->number, 84);
  // Running it again adds nothing.
  EXPECT_EQ(GenerateTitles(in, list), 0u);
  EXPECT_EQ(list.RowCount(), 84u);
}

// The cases whose words contain placeholders fix the order of replacement: the first word goes in
// last. 【字符3】|【字符2】 becomes <【字符1】>|v and then <W>|v, while a 【字符2】 brought in by the first word
// stays as text.
TEST(TitleGeneratorTest, CountsAndOrdersOfTheEdgeCases) {
  struct Case {
    const char* name;
    TitleGeneratorInput in;
    std::vector<std::string> existing;
    std::vector<std::string> want;  // the whole list afterwards
  } cases[] = {
      {"first list only, in list order",
       {"买【字符1】", {"甲", "乙", "丙"}, {}, {}},
       {},
       {"买甲", "买乙", "买丙"}},
      // Only identical titles count as present: 北京 inside 北京市 is a different title.
      {"substring is not a duplicate",
       {"【字符1】", {"北京市", "北京"}, {}, {}},
       {},
       {"北京市", "北京"}},
      {"repeated word dropped", {"【字符1】", {"北京", "北京", ""}, {}, {}}, {}, {"北京", ""}},
      {"already in the list", {"【字符1】", {"甲", "乙"}, {}, {}}, {"乙"}, {"乙", "甲"}},
      {"second list only: outer loop repeats dropped",
       {"到【字符2】", {"a", "b", "c", "d"}, {"x", "y", "z"}, {}},
       {},
       {"到x", "到y", "到z"}},
      {"empty third list is the empty word",
       {"【字符1】-【字符3】", {"a", "b"}, {"x"}, {}},
       {},
       {"a-", "b-"}},
      {"no placeholder generates nothing", {"固定标题", {"a"}, {"b"}, {"c"}}, {"旧"}, {"旧"}},
      {"third word receives the first word",
       {"【字符3】|【字符2】", {"W"}, {"v"}, {"<【字符1】>"}},
       {},
       {"<W>|v"}},
      {"second word is not rescanned in the two-list case",
       {"【字符2】", {"A"}, {"【字符1】"}, {}},
       {},
       {"A"}},
      {"first word inserted last in the two-list case keeps its placeholder text",
       {"【字符1】【字符2】", {"【字符2】"}, {"x"}, {}},
       {},
       {"【字符2】x"}},
      {"every occurrence replaced", {"【字符1】和【字符1】", {"猫"}, {}, {}}, {}, {"猫和猫"}},
      {"quotes and markup kept", {"<【字符1】>&\"", {"%3D\t😀"}, {}, {}}, {}, {"<%3D\t😀>&\""}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TitleList list;
    for (const auto& e : c.existing) list.AppendTitle(e);
    EXPECT_EQ(Generate(list, c.in), c.want);
  }
}

TEST(TitleGeneratorTest, ReplacementIgnoresAsciiCase) {
  EXPECT_EQ(ReplaceAllIgnoreCase("aXbxc", "x", "-"), "a-b-c");
  EXPECT_EQ(ReplaceAllIgnoreCase("【Ab】【aB】", "【ab】", "z"), "zz");
  // Matching goes on behind the inserted text: the first two letters become one, the third is left
  // over, giving "aa". Scanning the result again would shrink it to "a".
  EXPECT_EQ(ReplaceAllIgnoreCase("aaa", "aa", "a"), "aa");
}

TEST(TitleGeneratorTest, WordListsSplitAtEitherLineBreak) {
  // An empty line between words is kept as an empty word, but the final break does not start
  // another one.
  EXPECT_EQ(SplitWordList("a\r\n\r\nb\nc\r\n"), (Words{"a", "", "b", "c"}));
  EXPECT_EQ(SplitWordList(""), Words{});
}

TEST(TitleGeneratorTest, LargeGenerationNumbersRowsContinuously) {
  Words w;
  for (int i = 0; i < 40; ++i) w.push_back(std::to_string(i));
  TitleList list;
  list.AppendTitle("0-0-0");
  // 40 * 40 * 40 combinations less the one already in the list. That one is the first combination,
  // so the others keep their places and 39-39-39 lands on row 63999.
  EXPECT_EQ(GenerateTitles({"【字符1】-【字符2】-【字符3】", w, w, w}, list), 64000u - 1);
  EXPECT_EQ(list.RowCount(), 64000u);
  EXPECT_EQ(list.Row(63999)->number, 64000);
  EXPECT_EQ(list.Title(63999), "39-39-39");
}

}  // namespace
}  // namespace orvanta

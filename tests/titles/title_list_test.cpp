#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "market/FormEncoding.h"
#include "platform/Random.h"
#include "titles/GbkFit.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

std::vector<long> Numbers(const TitleList& list) {
  std::vector<long> out;
  for (const TitleRow& r : list.Rows()) out.push_back(r.number);
  return out;
}

// Titles count from 1 and rows from 0, so row 2 holds 标题3.
void AddTitles(TitleList& list, int n) {
  for (int i = 1; i <= n; ++i) list.AppendTitle("标题" + std::to_string(i));
}

// 序号 is the row's place: a deletion renumbers what is left, so a later addition repeats none
// (it used to read 1, 3, 5, 6, 5).
TEST(TitleListTest, DeletionRenumbersAndLaterRowsTakeTheNewCount) {
  TitleList list;
  AddTitles(list, 6);
  list.SetSelected(1, true);
  list.SetSelected(3, true);
  EXPECT_EQ(list.DeleteSelected(), 2u);
  EXPECT_EQ(Numbers(list), (std::vector<long>{1, 2, 3, 4}));
  EXPECT_EQ(list.Title(1), "标题3");
  list.AppendTitle("新");
  EXPECT_EQ(Numbers(list), (std::vector<long>{1, 2, 3, 4, 5}));
  EXPECT_EQ(list.SelectedCount(), 0u);
  EXPECT_EQ(list.FirstSelected(), -1);
}

TEST(TitleListTest, DeleteWithNothingSelectedRemovesNothing) {
  TitleList list;
  AddTitles(list, 3);
  EXPECT_EQ(list.DeleteSelected(), 0u);
  EXPECT_EQ(list.RowCount(), 3u);
}

// Quotes, entities, percent escapes, a tab, bare blanks and an empty title must come back
// unchanged, so nothing on the way in may trim, decode or skip them.
TEST(TitleListTest, TitlesAreKeptByteForByte) {
  TitleList list;
  const std::vector<std::string> odd = {"say \"hi\" <b>&amp;", "a%3Db\tc", "  ", "😀 表情", ""};
  for (const auto& t : odd) list.AppendTitle(t);
  for (size_t i = 0; i < odd.size(); ++i) EXPECT_EQ(list.Title(i), odd[i]);
}

TEST(TitleListTest, ClearStatusesKeepsPublishTypes) {
  TitleList list;
  AddTitles(list, 3);
  list.SetPublishType(0, "普通发布");
  list.SetStatus(0, "发布成功");
  list.SetStatus(2, "发布失败[原因]:超时");
  list.ClearStatuses();
  auto rows = list.Rows();
  for (const auto& r : rows) EXPECT_EQ(r.status, "");
  EXPECT_EQ(rows[0].publishType, "普通发布");
  EXPECT_FALSE(list.SetStatus(3, "x"));  // a row that is not there
}

// CurrentTitle puts a blank after the title, so with nothing selected it gives that blank alone.
// The order of selecting does not count: row 1, selected last, becomes the first selected row.
TEST(TitleListTest, CurrentTitleFollowsTheFirstSelectedRow) {
  TitleList list;
  EXPECT_EQ(list.CurrentTitle(), " ");
  AddTitles(list, 5);
  list.SetRangeSelected(2, 3, true);
  list.SetSelected(4, true);
  EXPECT_EQ(list.CurrentTitle(), "标题3 ");
  // A range names its first and last row, both included, and touching selections merge: rows 2, 3
  // and 4 give {2, 4}.
  EXPECT_EQ(list.SelectedRanges(), (std::vector<std::pair<size_t, size_t>>{{2, 4}}));
  list.SetSelected(1, true);
  EXPECT_EQ(list.FirstSelected(), 1);
  list.SelectOnly(4);
  EXPECT_EQ(list.SelectedRows(), std::vector<size_t>{4});
  list.ClearSelection();  // DeselectAllTitles
  EXPECT_EQ(list.CurrentTitle(), " ");
}

// Unlike CurrentTitle, RandomTitle on an empty list gives an empty string, without the trailing
// blank.
TEST(TitleListTest, RandomTitleOnEmptyAndOneRowLists) {
  TitleList list;
  EXPECT_EQ(list.RandomTitle(), "");
  list.AppendTitle("唯一");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list.RandomTitle(), "唯一 ");
  list.AppendTitle("第二");
  // A fixed seed makes the 50 draws below the same on each run, so the check for the second title
  // cannot fail by chance.
  ScopedRandomSeed seed(7);
  bool sawSecond = false;
  for (int i = 0; i < 50; ++i) sawSecond |= list.RandomTitle() == "第二 ";
  EXPECT_TRUE(sawSecond);
}

TEST(TitleListTest, AssignRenumbersAndClearsSelection) {
  TitleList list;
  AddTitles(list, 3);
  list.SetSelected(0, true);
  TitleRowInput rows[] = {{"甲", "类型", "发布成功"}, {"乙", "", ""}};
  list.Assign(rows);
  auto got = list.Rows();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].number, 2);
  EXPECT_EQ(got[0].status, "发布成功");
  EXPECT_EQ(list.FirstSelected(), -1);
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0u);
}

// Deleting the selected row sends one kReset and no separate kSelection, though the selection
// empties too. The append after Reset() must leave no entry.
TEST(TitleListTest, ObserversHearAppendsCellsResetsAndSelection) {
  TitleList list;
  std::vector<TitleListChange::Kind> kinds;
  ObserverHandle observer =
      list.AddObserver([&](const TitleListChange& c) { kinds.push_back(c.kind); });
  list.AppendTitle("a");
  list.SetStatus(0, "s");
  list.SetSelected(0, true);
  list.DeleteSelected();
  observer.Reset();
  list.AppendTitle("b");
  EXPECT_EQ(kinds, (std::vector<TitleListChange::Kind>{
                       TitleListChange::kAppended, TitleListChange::kCellsChanged,
                       TitleListChange::kSelection, TitleListChange::kReset}));
}

TEST(TitleListTest, ManyDeletionsKeepSurvivorsIntact) {
  // Enough text to make the list compact its storage after the deletion.
  TitleList list;
  std::string body(1000, 'x');
  for (int i = 0; i < 4000; ++i) list.AppendTitle(std::to_string(i) + body);
  for (size_t i = 0; i < 4000; ++i)
    if (i % 4 != 0) list.SetSelected(i, true);
  EXPECT_EQ(list.DeleteSelected(), 3000u);
  ASSERT_EQ(list.RowCount(), 1000u);
  // Row i was row 4 * i before the deletion, so row 2 must read 8 followed by the body. The number
  // in front makes each title unique, which exposes a survivor that was moved wrongly.
  for (size_t i = 0; i < 1000; ++i) EXPECT_EQ(list.Title(i), std::to_string(i * 4) + body);
}

// The mark tells the seller which titles would reach the marketplace as "&#N;" references: it
// must agree with what the form encoding actually does, for every way a row enters the list.
TEST(TitleListTest, TitlesTheGbkFormCannotCarryAreMarked) {
  struct Case {
    const char* title;
    bool lacks;
    const char* first;     // FirstCharLackingGbk
    const char* stripped;  // WithoutCharsLackingGbk
  } cases[] = {
      {"plain ascii 123", false, "", "plain ascii 123"},
      {"不锈钢板材 现货批发", false, "", "不锈钢板材 现货批发"},
      {"全角标点，【】～€", false, "", "全角标点，【】～€"},
      {"日本語のカナ", false, "", "日本語のカナ"},  // kana are in GBK
      {"", false, "", ""},
      {"表情😀", true, "😀", "表情"},          // beyond the Basic Multilingual Plane
      {"生僻㐀字", true, "㐀", "生僻字"},       // CJK extension A, outside GBK
      {"龦", true, "龦", ""},                   // after GBK's last unified ideograph
      {"한국어", true, "한", ""},               // Hangul
      {"\xFF invalid utf-8", true, "\uFFFD", " invalid utf-8"},
  };
  TitleList list;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string sent = ToGbkWithReferences(c.title);
    if (std::string_view(c.title).find('\xFF') == std::string_view::npos) {
      EXPECT_EQ(sent.find("&#") != std::string::npos, c.lacks) << "the form encoding disagrees";
    }
    EXPECT_EQ(FirstCharLackingGbk(c.title), c.first);
    EXPECT_EQ(WithoutCharsLackingGbk(c.title), c.stripped);
    list.AppendTitle(c.title);
    EXPECT_EQ(list.TitleLacksGbk(list.RowCount() - 1), c.lacks);
  }
  EXPECT_EQ(list.TitlesLackingGbk(), 5u);
  EXPECT_FALSE(list.TitleLacksGbk(99));

  // Deleting marked rows lowers the count; a load (Assign) marks its rows afresh.
  list.SetSelected(5, true);
  list.SetSelected(0, true);
  list.DeleteSelected();
  EXPECT_EQ(list.TitlesLackingGbk(), 4u);
  EXPECT_TRUE(list.TitleLacksGbk(4));
  const TitleRowInput loaded[] = {{"好", "", ""}, {"😀", "普通发布", "发布成功"}};
  list.Assign(loaded);
  EXPECT_EQ(list.TitlesLackingGbk(), 1u);
  EXPECT_FALSE(list.TitleLacksGbk(0));
  EXPECT_TRUE(list.TitleLacksGbk(1));
}

// "去掉GBK无法表示的字符": the marked titles lose those characters and their mark; a title that
// would be left blank stays as it was, still marked; the other rows keep everything.
TEST(TitleListTest, StrippingCharsGbkCannotCarryFixesTheMarkedTitles) {
  TitleList list;
  const TitleRowInput rows[] = {{"好标题", "普通发布", "发布成功"},
                                {"表情😀标题😀", "普通发布", "已跳过"},
                                {"😀 ", "", ""},
                                {"生僻㐀字", "", ""}};
  list.Assign(rows);
  list.SetSelected(1, true);
  const uint64_t version = list.StructureVersion();
  const TitleList::GbkStrip result = list.StripCharsLackingGbk();
  EXPECT_EQ(result.changed, 2u);
  EXPECT_EQ(result.unchanged, 1u);
  EXPECT_NE(list.StructureVersion(), version);  // the view shows the new titles
  EXPECT_EQ(list.Title(0), "好标题");
  EXPECT_EQ(list.Title(1), "表情标题");
  EXPECT_EQ(list.Title(2), "😀 ");
  EXPECT_EQ(list.Title(3), "生僻字");
  EXPECT_EQ(list.TitlesLackingGbk(), 1u);
  EXPECT_TRUE(list.TitleLacksGbk(2));
  EXPECT_EQ(list.Row(1)->publishType, "普通发布");
  EXPECT_EQ(list.Row(1)->status, "已跳过");
  EXPECT_TRUE(list.IsSelected(1));
  EXPECT_EQ(list.StripCharsLackingGbk().changed, 0u);
}

}  // namespace
}  // namespace orvanta

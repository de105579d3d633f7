#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Random.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

std::vector<long> Numbers(const TitleList& list) {
  std::vector<long> out;
  for (const TitleRow& r : list.Rows()) out.push_back(r.number);
  return out;
}

void AddTitles(TitleList& list, int n) {
  for (int i = 1; i <= n; ++i) list.AppendTitle("标题" + std::to_string(i));
}

TEST(TitleListTest, DeletionLeavesGapsAndLaterRowsTakeTheNewCount) {
  TitleList list;
  AddTitles(list, 6);
  list.SetSelected(1, true);
  list.SetSelected(3, true);
  EXPECT_EQ(list.DeleteSelected(), 2u);
  EXPECT_EQ(Numbers(list), (std::vector<long>{1, 3, 5, 6}));
  EXPECT_EQ(list.Title(1), "标题3");
  list.AppendTitle("新");
  EXPECT_EQ(Numbers(list), (std::vector<long>{1, 3, 5, 6, 5}));
  EXPECT_EQ(list.SelectedCount(), 0u);
  EXPECT_EQ(list.FirstSelected(), -1);
}

TEST(TitleListTest, DeleteWithNothingSelectedRemovesNothing) {
  TitleList list;
  AddTitles(list, 3);
  EXPECT_EQ(list.DeleteSelected(), 0u);
  EXPECT_EQ(list.RowCount(), 3u);
}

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

TEST(TitleListTest, CurrentTitleFollowsTheFirstSelectedRow) {
  TitleList list;
  EXPECT_EQ(list.CurrentTitle(), " ");
  AddTitles(list, 5);
  list.SetRangeSelected(2, 3, true);
  list.SetSelected(4, true);
  EXPECT_EQ(list.CurrentTitle(), "标题3 ");
  EXPECT_EQ(list.SelectedRanges(), (std::vector<std::pair<size_t, size_t>>{{2, 4}}));
  list.SetSelected(1, true);
  EXPECT_EQ(list.FirstSelected(), 1);
  list.SelectOnly(4);
  EXPECT_EQ(list.SelectedRows(), std::vector<size_t>{4});
  list.ClearSelection();  // DeselectAllTitles
  EXPECT_EQ(list.CurrentTitle(), " ");
}

TEST(TitleListTest, RandomTitleOnEmptyAndOneRowLists) {
  TitleList list;
  EXPECT_EQ(list.RandomTitle(), "");
  list.AppendTitle("唯一");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list.RandomTitle(), "唯一 ");
  list.AppendTitle("第二");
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

TEST(TitleListTest, ObserversHearAppendsCellsResetsAndSelection) {
  TitleList list;
  std::vector<TitleListChange::Kind> kinds;
  int id = list.AddObserver([&](const TitleListChange& c) { kinds.push_back(c.kind); });
  list.AppendTitle("a");
  list.SetStatus(0, "s");
  list.SetSelected(0, true);
  list.DeleteSelected();
  list.RemoveObserver(id);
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
  for (size_t i = 0; i < 1000; ++i) EXPECT_EQ(list.Title(i), std::to_string(i * 4) + body);
}

}  // namespace
}  // namespace orvanta

// Sending journal titles again: the rows that hold them (compared trimmed) are selected with
// their status emptied, the first row of a title only, nothing else stays selected, the titles
// no row holds are appended on request, and the list remembers the selection until it changes.
#include <gtest/gtest.h>

#include "titles/TitleList.h"

namespace orvanta {
namespace {

TEST(TitleListResend, SelectsTheFirstRowOfEachTitleAndAppendsTheRestOnRequest) {
  for (const bool append : {false, true}) {
    SCOPED_TRACE(append);
    TitleList list;
    const TitleRowInput rows[] = {{"甲", "", "发布失败[原因]:a"},
                                  {"  乙\xE3\x80\x80", "", "发布失败[原因]:b"},
                                  {"丙", "", "发布成功"},
                                  {"乙", "", "发布失败[原因]:c"}};
    list.AppendRows(rows);
    list.SetSelected(2, true);  // the seller's own selection goes
    const std::vector<std::string> wanted = {"乙", "新标题", "\xE3\x80\x80甲 ", "新标题"};
    EXPECT_EQ(list.TitlesNotInList(wanted), std::vector<std::string>{"新标题"});

    const TitleList::Resend done = list.SelectForResend(wanted, append);
    EXPECT_EQ(done.inList, 2u);
    EXPECT_EQ(done.appended, append ? 1u : 0u);
    EXPECT_EQ(list.SelectedRows(),
              append ? (std::vector<size_t>{0, 1, 4}) : (std::vector<size_t>{0, 1}));
    EXPECT_EQ(list.Row(0)->status, "");
    EXPECT_EQ(list.Row(1)->status, "");
    EXPECT_EQ(list.Row(3)->status, "发布失败[原因]:c");  // a second row of the title: once only
    EXPECT_EQ(list.RowCount(), append ? 5u : 4u);
    if (append) EXPECT_EQ(list.Title(4), "新标题");
    EXPECT_TRUE(list.IsResendSelection());
  }
}

TEST(TitleListResend, TheSelectionStopsBeingTheResendsOnceChanged) {
  TitleList list;
  for (const char* t : {"a", "b", "c"}) list.AppendTitle(t);
  const std::vector<std::string> wanted = {"a", "c"};
  (void)list.SelectForResend(wanted, false);
  ASSERT_TRUE(list.IsResendSelection());
  list.SetSelected(1, true);
  EXPECT_FALSE(list.IsResendSelection());
  list.SetSelected(1, false);
  EXPECT_TRUE(list.IsResendSelection());
  // Rows removed: the remembered indexes mean other rows now.
  list.SetSelected(0, false);
  list.SetSelected(1, true);
  (void)list.DeleteSelected();
  list.SetSelected(0, true);
  list.SetSelected(1, true);
  EXPECT_FALSE(list.IsResendSelection());
  // Nothing found selects nothing, which is no resend selection.
  const std::vector<std::string> none = {"zzz"};
  EXPECT_EQ(list.SelectForResend(none, false).inList, 0u);
  EXPECT_EQ(list.SelectedCount(), 0u);
  EXPECT_FALSE(list.IsResendSelection());
}

}  // namespace
}  // namespace orvanta

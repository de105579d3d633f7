#include <gtest/gtest.h>

#include <set>

#include "content/ContentState.h"
#include "platform/Random.h"

namespace orvanta {
namespace {

TEST(ContentLibrary, AddsUpToFifteenEntriesWithUniqueIds) {
  ContentLibrary lib;
  int first = lib.AddContent();
  auto item = lib.Find(first);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->内容名字, "新内容");
  EXPECT_EQ(item->内容文本, "");
  EXPECT_EQ(item->model, "html");
  EXPECT_EQ(item->是否选中, 0);

  std::set<int> ids = {first};
  // A refused add would put -1 into the set and a reused id would shrink it, so 15 distinct ids
  // within 1 to 100 show that each add succeeded.
  for (int i = 1; i < 15; ++i) ids.insert(lib.AddContent("text", "n" + std::to_string(i)));
  EXPECT_EQ(ids.size(), 15u);
  EXPECT_GE(*ids.begin(), 1);
  EXPECT_LE(*ids.rbegin(), 100);

  auto before = lib.Items();
  EXPECT_EQ(lib.AddContent("html", "第十六"), -1);
  EXPECT_EQ(lib.Items(), before);
  EXPECT_EQ(before[1].内容名字, "n1");  // creation order
}

TEST(ContentLibrary, SetContentField) {
  ContentLibrary lib;
  int id = lib.AddContent("html", "名", "文", 1);
  // The rows build on each other: each one starts from the entry the row before left behind, so
  // their order matters. Only "是" checks an entry; "1" is accepted with result 1 but unchecks it.
  // An unknown field such as "model" gives 0 and changes nothing.
  struct Case {
    const char* field;
    const char* value;
    int result;
    ContentItem after;
  } cases[] = {
      {"内容名字", "新名", 1, {"新名", id, "文", "html", 1}},
      {"内容文本", "新文", 1, {"新名", id, "新文", "html", 1}},
      {"是否选中", "否", 1, {"新名", id, "新文", "html", 0}},
      {"是否选中", "是", 1, {"新名", id, "新文", "html", 1}},
      {"是否选中", "1", 1, {"新名", id, "新文", "html", 0}},
      {"model", "text", 0, {"新名", id, "新文", "html", 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lib.SetContentField(id, c.field, c.value), c.result) << c.field;
    EXPECT_EQ(*lib.Find(id), c.after) << c.field << "=" << c.value;
  }
  // The library holds one entry, so whichever of 1 and 2 is not its id is unknown.
  EXPECT_EQ(lib.SetContentField(id == 1 ? 2 : 1, "内容名字", "x"), 0);
}

TEST(ContentLibrary, ShowContentStoresTheEditorIntoTheCurrentEntry) {
  ContentLibrary lib;
  int a = lib.AddContent("html", "A", "a");
  int b = lib.AddContent("html", "B", "b");
  // The second argument is the editor's text, which is saved into the entry shown until now before
  // the requested entry's text is returned. The next call therefore stores "a edited" into A.
  EXPECT_EQ(lib.ShowContent(a, "ignored: nothing is current"), "a");
  EXPECT_EQ(lib.ShowContent(b, "a edited"), "b");
  EXPECT_EQ(lib.ShowContent(a, "b"), "a edited");
  EXPECT_EQ(lib.CurrentContentId(), a);

  // Deleting the current entry: the typed text belongs to no entry any more.
  EXPECT_TRUE(lib.RemoveContent(a));
  // 0 means that no entry is current, so the next ShowContent has nowhere to save its text.
  EXPECT_EQ(lib.CurrentContentId(), 0);
  EXPECT_EQ(lib.ShowContent(b, "typed into a"), "b");
  EXPECT_EQ(lib.Items().size(), 1u);
  EXPECT_EQ(lib.Items()[0].内容文本, "b");
}

TEST(ChooseDescription, CandidatesByModeAndKind) {
  ContentState st;
  int html = st.library.AddContent("html", "H", "网页", 0);
  int text = st.library.AddContent("text", "T", "文本", 1);
  struct Case {
    ContentChoiceMode mode;
    const char* kind;
    std::set<std::string> possible;
  } cases[] = {
      {ContentChoiceMode::k全部随机, "html", {"网页", "文本"}},
      {ContentChoiceMode::k全部随机, "text", {"文本"}},
      {ContentChoiceMode::k指定随机, "html", {"文本"}},
      {ContentChoiceMode::k指定随机, "text", {"文本"}},
  };
  for (const auto& c : cases) {
    st.library.SetChoiceMode(c.mode);
    std::set<std::string> seen;
    // Forty draws make it very unlikely that one of two candidates is missed, and the set
    // comparison also catches a text that should not be offered.
    for (int i = 0; i < 40; ++i) seen.insert(st.ChooseDescription(c.kind));
    EXPECT_EQ(seen, c.possible) << ContentChoiceModeText(c.mode) << " " << c.kind;
  }
  // 指定随机 with nothing checked: the empty text.
  ASSERT_EQ(st.library.SetContentField(text, "是否选中", "否"), 1);
  EXPECT_EQ(st.ChooseDescription(), "");
  st.library.SetChoiceMode(ContentChoiceMode::k全部随机);
  ASSERT_TRUE(st.library.RemoveContent(text));
  ASSERT_TRUE(st.library.RemoveContent(html));
  EXPECT_EQ(st.ChooseDescription(), "");
}

TEST(ChooseDescription, ExpandsTheChosenText) {
  ContentState st;
  st.sentences.SetText("句子。");
  ASSERT_GT(st.labels.AddLabel("标", "签"), 0);
  st.SetTitleSource(std::make_shared<VectorTitleSource>(std::vector<std::string>{"题"}, 0));
  (void)st.library.AddContent("html", "n", "【随机句子】【插入标题】【附加标签,标】");
  // The sentence loses its "。" and the inserted title brings a trailing blank, hence the gap
  // before the label text.
  EXPECT_EQ(st.ChooseDescription(), "句子题 签");
}

TEST(LabelList, AddUpdateRemoveAndLookup) {
  LabelList list;
  int a = list.AddLabel("A", "甲");
  int b = list.AddLabel("B", "乙");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(list.AddLabel("A", "重复"), LabelList::kNameTaken);
  EXPECT_EQ(list.Size(), 2u);

  // A label keeps its own name or takes a free one; another label's name is refused unchanged.
  EXPECT_EQ(list.UpdateLabel(a, "A", "甲1"), LabelList::Update::kUpdated);
  EXPECT_EQ(list.UpdateLabel(a, "B", "甲2"), LabelList::Update::kNameTaken);
  EXPECT_EQ(list.FindByName("A")->标签内容, "甲1");
  EXPECT_EQ(list.UpdateLabel(a, "C", "甲3"), LabelList::Update::kUpdated);
  EXPECT_FALSE(list.FindByName("A"));
  EXPECT_EQ(ExpandLabels("【附加标签,C】【附加标签,B】", list), "甲3乙");

  ASSERT_TRUE(list.RemoveLabel(a));
  EXPECT_EQ(ExpandLabels("【附加标签,C】【附加标签,B】", list), "乙");
  ASSERT_TRUE(list.RemoveLabel(b));
  EXPECT_EQ(ExpandLabels("[【附加标签,B】]", list), "[]");
  EXPECT_FALSE(list.RemoveLabel(b));
  EXPECT_EQ(list.UpdateLabel(b, "x", "y"), LabelList::Update::kNoSuchLabel);
}

TEST(LabelList, HoldsAtMostOneHundredLabelsWithUniqueIds) {
  LabelList list;
  std::set<int> ids;
  for (int i = 0; i < LabelList::kMaxLabels; ++i) ids.insert(list.AddLabel(std::to_string(i), ""));
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), 100);
  EXPECT_EQ(list.AddLabel("one more", ""), LabelList::kListFull);
  // The name is checked before the capacity: the list is full here, yet a duplicate is still
  // reported as a taken name.
  EXPECT_EQ(list.AddLabel("5", ""), LabelList::kNameTaken);
  list.Clear();
  EXPECT_EQ(list.Size(), 0u);
}

}  // namespace
}  // namespace orvanta

#include <gtest/gtest.h>

#include <string>

#include "config/ComponentValues.h"
#include "content/LabelList.h"
#include "content/Placeholders.h"
#include "content/TextPool.h"
#include "content/TitleSource.h"
#include "platform/Random.h"

namespace orvanta {
namespace {

size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string_view::npos;
       pos = text.find(what, pos + what.size()))
    ++n;
  return n;
}

std::string Repeat(std::string_view piece, int times, std::string_view sep = "") {
  std::string out;
  for (int i = 0; i < times; ++i) {
    if (i) out += sep;
    out += piece;
  }
  return out;
}

struct Fixture : ::testing::Test {
  TextPool sentences{TextPool::Kind::kSentences};
  TextPool paragraphs{TextPool::Kind::kParagraphs};
  LabelList labels;
  VectorTitleSource titles;
  ExpansionSources Sources() { return {sentences, paragraphs, labels, &titles}; }
  std::string Expand(std::string_view text) { return ExpandPlaceholders(text, Sources()); }
};

using Expansion = Fixture;

TEST_F(Expansion, TwoSentencesNeverRepeatInARowAndLoseTheirFullStop) {
  sentences.SetText("春眠不觉晓。处处闻啼鸟。夜来风雨声。");
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    ScopedRandomSeed s(seed);
    std::string out = Expand("【随机句子】|【随机句子】");
    size_t bar = out.find('|');
    ASSERT_NE(bar, std::string::npos) << out;
    std::string first = out.substr(0, bar), second = out.substr(bar + 1);
    EXPECT_NE(first, second) << seed;
    for (const auto& s : {first, second}) {
      EXPECT_TRUE(s == "春眠不觉晓" || s == "处处闻啼鸟" || s == "夜来风雨声") << s;
    }
  }
}

TEST_F(Expansion, NoRepeatMemoryAdvancesThirtyTimesPerExpansion) {
  // With two pieces the picks alternate, so after 30 draws the memory holds the piece that the
  // expansion did not put in first, and the next expansion starts with the same piece again.
  sentences.SetText("甲。乙。");
  ScopedRandomSeed s(7);
  std::string first = Expand("【随机句子】");
  ASSERT_TRUE(first == "甲" || first == "乙");
  EXPECT_EQ(sentences.LastPick(), first == "甲" ? 2 : 1);
  EXPECT_EQ(Expand("【随机句子】"), first);
  // The memory advances even when the text holds no placeholder at all.
  int before = sentences.LastPick();
  (void)Expand("无占位符");
  EXPECT_EQ(sentences.LastPick(), before);  // 30 alternations end where they started
  EXPECT_EQ(paragraphs.LastPick(), 0);      // an empty pool remembers nothing
}

TEST_F(Expansion, ThirtyOneParagraphPlaceholdersLeaveTheLast) {
  paragraphs.SetText("第一段\r\n第二行\r\n\r\n第二段");
  std::string out = Expand(Repeat("【随机段落】", 31, "|"));
  EXPECT_EQ(Count(out, "【随机段落】"), 1u);
  EXPECT_TRUE(out.ends_with("|【随机段落】")) << out;
  EXPECT_EQ(Count(out, "第一段\r\n第二行"), 15u);  // two pieces: strictly alternating
  EXPECT_EQ(Count(out, "第二段"), 15u);
}

TEST_F(Expansion, PoolSplittingRules) {
  struct Case {
    TextPool::Kind kind;
    const char* pool;
    std::vector<std::string> possible;
  } cases[] = {
      // No "。": the whole text, line breaks removed, is the only sentence.
      {TextPool::Kind::kSentences, "第一行\r\n第二行", {"第一行第二行"}},
      {TextPool::Kind::kSentences, "", {""}},
      {TextPool::Kind::kSentences, "唯一。", {"唯一"}},
      // Blank pieces are no sentences: doubled separators, a line break after the last "。",
      // blanks between two "。" (the ideographic space too).
      {TextPool::Kind::kSentences, "甲。。", {"甲"}},
      {TextPool::Kind::kSentences, "甲。\r\n乙。\r\n", {"甲", "乙"}},
      {TextPool::Kind::kSentences, " 。\r\n\t。\xE3\x80\x80。", {""}},
      // Other pieces stay untrimmed.
      {TextPool::Kind::kSentences, " 甲。", {" 甲"}},
      // Two blank lines: the next paragraph starts with a line break.
      {TextPool::Kind::kParagraphs, "甲\r\n\r\n\r\n乙", {"甲", "\r\n乙"}},
      {TextPool::Kind::kParagraphs, "甲\r\n乙", {"甲\r\n乙"}},
      {TextPool::Kind::kParagraphs, "甲\r\n\r\n\r\n\r\n乙\r\n\r\n\r\n", {"甲", "乙"}},
  };
  for (const auto& c : cases) {
    TextPool pool(c.kind);
    pool.SetText(c.pool);
    for (int i = 0; i < 8; ++i) {
      std::string got = pool.Draw();
      EXPECT_NE(std::find(c.possible.begin(), c.possible.end(), got), c.possible.end())
          << c.pool << " gave " << got;
    }
  }
}

// A loaded configuration gives each sentence back followed by "。" and a line break, and each
// paragraph by an empty line and a line break. What follows the last separator is no piece, so a
// template that writes "【随机句子】。" never gets "。。".
TEST_F(Expansion, ALoadedPoolDrawsNoEmptyPiece) {
  const SourcesValue loaded =
      ReadSourcesValue(WriteSourcesValue("甲。乙。丙。", "一\r\n\r\n二", 1));
  ASSERT_TRUE(loaded.sentences && loaded.paragraphs);
  ASSERT_TRUE(loaded.sentences->text.ends_with("。\r\n")) << loaded.sentences->text;
  sentences.SetText(loaded.sentences->text);
  paragraphs.SetText(loaded.paragraphs->text);
  EXPECT_EQ(sentences.PieceCount(), 3u);
  EXPECT_EQ(paragraphs.PieceCount(), 2u);
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    ScopedRandomSeed s(seed);
    const std::string out = Expand("【随机句子】。|【随机段落】|");
    EXPECT_EQ(out.find("。。"), std::string::npos) << seed;
    EXPECT_EQ(out.find("|\r\n|"), std::string::npos) << seed;
    EXPECT_FALSE(out.ends_with("||")) << seed;
  }
}

TEST_F(Expansion, PoolKeepsItsPiecesUntilTheTextChanges) {
  sentences.SetText("甲。乙。");
  uint64_t v = sentences.Version();
  sentences.SetText("甲。乙。");
  EXPECT_EQ(sentences.Version(), v);
  EXPECT_EQ(sentences.PieceCount(), 2u);
  sentences.SetText("甲。乙。丙。");
  EXPECT_EQ(sentences.Version(), v + 1);
  EXPECT_EQ(sentences.PieceCount(), 3u);
}

TEST_F(Expansion, TitlesFollowTheTitleListRules) {
  titles.SetTitles({"标题甲", "标题乙", "标题丙"});
  titles.SetSelected(1);
  EXPECT_EQ(Expand("[【插入标题】][【插入标题】]"), "[标题乙 ][标题乙 ]");
  titles.SetSelected(-1);
  EXPECT_EQ(Expand("[【插入标题】]"), "[ ]");

  std::string out = Expand("【随机标题】【随机标题】");
  EXPECT_TRUE(out.ends_with(" ")) << out;
  EXPECT_EQ(Count(out, "标题"), 2u);

  titles.SetTitles({});
  EXPECT_EQ(Expand("[【随机标题】]"), "[]");
  EXPECT_EQ(
      ExpandPlaceholders("[【插入标题】][【随机标题】]", {sentences, paragraphs, labels, nullptr}),
      "[ ][]");
}

TEST_F(Expansion, ValuesThatBringPlaceholdersAreExpandedWithinTheSameBudget) {
  sentences.SetText("a【随机句子】");  // one piece, drawn every time
  EXPECT_EQ(Expand("【随机句子】"), std::string(30, 'a') + "【随机句子】");
  // A title that holds a placeholder of a later kind is reached in the same pass.
  titles.SetTitles({"T【随机标题】"});
  titles.SetSelected(0);
  std::string out = Expand("【插入标题】");
  EXPECT_EQ(Count(out, "T"), 31u) << out;
  // A placeholder formed across the edges of a replacement counts as well.
  sentences.SetText("S");
  EXPECT_EQ(Expand("【随机【随机段落】句子】"), "S");  // the paragraph pool is empty
  titles.SetTitles({"句子】"});
  EXPECT_EQ(Expand("【随机【随机标题】"), "S ");
}

TEST_F(Expansion, LabelReferences) {
  ASSERT_GT(labels.AddLabel("包邮", "全国包邮"), 0);
  ASSERT_GT(labels.AddLabel("a.*(b)[", "正则字符"), 0);
  ASSERT_GT(labels.AddLabel("多\r\n行", "换行名"), 0);
  ASSERT_GT(labels.AddLabel("嵌套", "【随机句子】【附加标签,包邮】"), 0);
  ASSERT_GT(labels.AddLabel("x】y", "不可达"), 0);
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"【附加标签,包邮】和【附加标签,包邮】", "全国包邮和全国包邮"},
      {"前【附加标签,没有】中【附加标签,没有】后", "前中后"},
      {"前【附加标签,包邮", "前【附加标签,包邮"},
      {"【附加标签,包邮】后【附加标签,包邮", "全国包邮后【附加标签,包邮"},
      {"【附加标签,a.*(b)[】", "正则字符"},
      {"【附加标签,多\r\n行】", "换行名"},
      // Placeholders inside a label's text are left for a later expansion.
      {"【附加标签,嵌套】", "【随机句子】【附加标签,包邮】"},
      // The reference ends at the first "】": the name is "x".
      {"【附加标签,x】y】", "y】"},
      {"【附加标签,【附加标签,包邮】", ""},
      {"【附加标签,】", ""},
      {"【附加标签，包邮】", "【附加标签，包邮】"},  // full-width comma: not a reference
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandLabels(c.in, labels), c.out) << c.in;
}

TEST_F(Expansion, LabelExpansionRunsAfterThePasses) {
  sentences.SetText("句【附加标签,包邮】");
  ASSERT_GT(labels.AddLabel("包邮", "全国包邮"), 0);
  EXPECT_EQ(Expand("【随机句子】"), "句全国包邮");
}

TEST_F(Expansion, LargeInputsFinish) {
  // Several megabytes of pool, description and unclosed references: correct and without hang.
  std::string pool;
  for (int i = 0; i < 200000; ++i) pool += "这是第" + std::to_string(i) + "句。";
  sentences.SetText(pool);
  paragraphs.SetText(Repeat("段落内容段落内容", 100000, "\r\n\r\n"));
  ASSERT_GT(labels.AddLabel("甲", "乙"), 0);

  std::string filler(4 << 20, 'x');
  std::string out = Expand(filler + "【随机句子】" + "【附加标签,甲】");
  EXPECT_TRUE(out.ends_with("句乙")) << out.substr(out.size() - 40);

  std::string unclosed = Repeat("【附加标签,甲", 300000);
  EXPECT_EQ(ExpandLabels(unclosed, labels), unclosed);
  std::string manyOpen = Repeat("【附加标签,", 300000) + "】" + Repeat("【附加标签,甲】", 100000);
  EXPECT_EQ(ExpandLabels(manyOpen, labels), Repeat("乙", 100000));

  std::string many = Repeat("【随机段落】", 200000);
  out = Expand(many);
  EXPECT_EQ(Count(out, "【随机段落】"), 200000u - 30u);
}

}  // namespace
}  // namespace orvanta

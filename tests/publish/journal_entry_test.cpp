// What a journal entry keeps of a marketplace answer, and the outcome names the store and the
// window read and write.
#include <gtest/gtest.h>

#include "platform/Encoding.h"
#include "publish/JournalEntry.h"

namespace orvanta {
namespace {

TEST(JournalEntry, TheOfferIdIsReadOnlyWhereTheAnswerNamesOneUnambiguously) {
  struct Case {
    std::string answer;
    const char* id;
    const char* successText = "";
  } cases[] = {
      {"<h2 "
       "class=\"ok\">恭喜您，信息发布成功</h2>\n<p>信息编号：580000046，审核通过后即可展示。</p>",
       "580000046"},
      {"信息编号:12345 ", "12345"},
      {"{\"success\":true,\"offerId\":\"612345678901\"}", "612345678901"},
      {"{\"success\":true,\"offerId\": 987654321,\"x\":1}", "987654321"},
      {"<a href=\"https://detail.1688.com/offer/612345678901.html\">查看</a>", "612345678901"},
      {"<a href=\"/offer/detail.htm?offerId=580000047\">查看</a>", "580000047"},
      // The same ID in several forms is one ID.
      {"信息编号：7 <a href=\"/offer/7.htm\">看</a> offerId=7", "7"},
      // The offer's number, named as such, outweighs links to other offers.
      {"offerId=111 ... 信息编号：222", "222"},
      {"<a href=\"/offer/900.htm\">上一条</a> 信息编号：222 <a href=\"/offer/901.htm\">推荐</a>",
       "222"},
      // Links only: the one beside the success text, else none when they disagree.
      {"<div>成功发布！<a href=\"/offer/555.htm\">查看</a></div>" + std::string(2000, ' ') +
           "<a href=\"/offer/900.htm\">热门推荐</a>",
       "555", "成功发布"},
      {"<a href=\"/offer/900.htm\">您上次发布的</a>" + std::string(2000, ' ') +
           "成功发布 <a href=\"/offer/555.htm\">查看</a>",
       "555", "成功发布"},
      {"<a href=\"/offer/900.htm\">推荐</a> 成功发布 <a href=\"/offer/555.htm\">查看</a>", "",
       "成功发布"},
      {"<a href=\"/offer/900.htm\">推荐</a> <a href=\"/offer/555.htm\">查看</a>", ""},
      {"信息编号：1 信息编号：2", ""},
      // Look-alikes that name nothing; a real one still counts.
      {"<a href=\"/offer/post/fill_product_info.htm\">继续发布</a>", ""},
      {"<a href=\"/offer/manage.htm?offerId=\">管理</a>", ""},
      {"/offer/123abc.html", ""},
      {"信息编号：待定 <a href=\"/offer/detail.htm?offerId=9\">", "9"},
      {"offerId=123456789012345678901", ""},  // 21 digits: not an ID
      {"{\"offerId\":\"12ab\"}", ""},
      {"恭喜您，信息发布成功", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(ReadOfferId(c.answer, c.successText), c.id);
  }
}

TEST(JournalEntry, TheAnswerExcerptIsTheFirst2KBCutOnACharacterBoundary) {
  EXPECT_EQ(AnswerExcerpt("短的回答"), "短的回答");
  EXPECT_EQ(AnswerExcerpt(std::string(2048, 'a')), std::string(2048, 'a'));
  EXPECT_EQ(AnswerExcerpt(std::string(5000, 'a')), std::string(2048, 'a'));
  // 2048 is not a multiple of 3: the character it would split is left out whole.
  std::string chinese;
  for (int i = 0; i < 1000; ++i) chinese += "中";
  const std::string excerpt = AnswerExcerpt(chinese);
  EXPECT_EQ(excerpt.size(), 2046u);
  EXPECT_TRUE(IsValidUtf8(excerpt));
  // A four-byte character across the limit.
  const std::string emoji = std::string(2046, 'a') + "\xF0\x9F\x98\x80" + "tail";
  EXPECT_EQ(AnswerExcerpt(emoji), std::string(2046, 'a'));
}

TEST(JournalEntry, OutcomesReadAsTheirChineseNamesAndBack) {
  const std::pair<JournalOutcome, const char*> names[] = {
      {JournalOutcome::kSucceeded, "成功"},
      {JournalOutcome::kFailed, "失败"},
      {JournalOutcome::kUncertain, "不确定"},
      {JournalOutcome::kConfirmedOnList, "核对后成功"},
      {JournalOutcome::kSkipped, "已跳过"},
  };
  for (const auto& [outcome, text] : names) {
    EXPECT_STREQ(JournalOutcomeText(outcome), text);
    EXPECT_EQ(JournalOutcomeFromText(text), outcome);
  }
  EXPECT_EQ(JournalOutcomeFromText("成功 "), std::nullopt);
  EXPECT_EQ(JournalOutcomeFromText(""), std::nullopt);
  EXPECT_TRUE(IsSuccess(JournalOutcome::kConfirmedOnList));
  EXPECT_FALSE(IsSuccess(JournalOutcome::kUncertain));
}

}  // namespace
}  // namespace orvanta

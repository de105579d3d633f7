#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/Encoding.h"
#include "platform/Random.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

// A separator at the end adds no empty piece, but one at the start or two in a row do, and spaces
// are kept.
TEST(SplitText, FollowsTheSplittingConvention) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\na", {"", "a"}},
      {" a \r\nb", {" a ", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitText(c.text, "\r\n"), c.pieces) << c.text;
}

TEST(Encoding, RoundTripsChineseAndReplacesWhatGbkCannotHold) {
  std::string utf8 = "北京麦当劳 abc";
  std::string gbk = Utf8ToGbk(utf8);
  // Five Chinese characters of two bytes each and the four of " abc" make 14.
  EXPECT_EQ(gbk.size(), 5u * 2 + 4);
  EXPECT_EQ(GbkToUtf8(gbk), utf8);
  EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b");
  EXPECT_EQ(GbkLength("中a"), 3u);
  // Each invalid byte becomes its own U+FFFD. The literal is split because "a" would otherwise be
  // read as a further hex digit.
  EXPECT_EQ(GbkToUtf8("\xFF\xFF"
                      "a"),
            "\xEF\xBF\xBD\xEF\xBF\xBD"
            "a");
}

TEST(Encoding, DecodesTextFilesAsUtf8OrGbk) {
  EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF标题"), "标题");
  EXPECT_EQ(DecodeTextFile("标题"), "标题");
  EXPECT_EQ(DecodeTextFile(Utf8ToGbk("标题")), "标题");
  // The mark does not settle the encoding: bytes after it that are not valid UTF-8 are still read
  // as GBK.
  EXPECT_EQ(DecodeTextFile("\xEF\xBB\xBF" + Utf8ToGbk("标题")), "标题");
  // An overlong form of NUL, then an encoded surrogate; strict UTF-8 forbids both.
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
}

TEST(RandomBetween, IncludesBothBoundsInEitherOrderAndClampsNegatives) {
  ScopedRandomSeed seed(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int v = RandomBetween(5, 2);
    ASSERT_GE(v, 2);
    ASSERT_LE(v, 5);
    sawLow |= v == 2;
    sawHigh |= v == 5;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(RandomBetween(-4, -1), 0);
  EXPECT_GE(RandomBetween(-3, 1), 0);
}

TEST(RandomBetween, AThreadScopeDrawsItsOwnSeededSequenceAndLeavesTheOthersAlone) {
  auto draws = [](int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(RandomBetween(0, 1000000));
    return v;
  };
  ScopedRandomSeed seed(7);
  const std::vector<int> processWide = draws(20);

  // Rewinds the process-wide sequence. Had the scope's 20 draws come from it, the other thread
  // would get draws 21 to 40 and differ from processWide.
  SeedRandom(7);
  std::vector<int> scoped;
  std::vector<int> elsewhere;
  {
    ThreadRandomScope scope(42);
    scoped = draws(20);
    // Another thread meanwhile keeps the process-wide sequence, untouched by the scope's draws.
    std::thread other([&] { elsewhere = draws(20); });
    other.join();
  }
  EXPECT_EQ(elsewhere, processWide);
  {
    ThreadRandomScope scope(42);
    EXPECT_EQ(draws(20), scoped);
  }
  EXPECT_NE(scoped, processWide);

  // The composition seeds are a stream of their own: process-wide draws do not shift it.
  SeedCompositions(5);
  const uint64_t first = NextCompositionSeed();
  SeedCompositions(5);
  (void)draws(10);
  EXPECT_EQ(NextCompositionSeed(), first);
}

TEST(ToIntOrZero, ReadsLikeAnEditBox) {
  EXPECT_EQ(ToIntOrZero(" 12"), 12);
  EXPECT_EQ(ToIntOrZero("abc"), 0);
  EXPECT_EQ(ToIntOrZero("-3"), -3);
  // A number too large for int gives 0, not the nearest limit.
  EXPECT_EQ(ToIntOrZero("99999999999"), 0);
  // Positions count from one: the search starts at the second "a" and finds the last "c" at 6. No
  // match gives -1.
  EXPECT_EQ(FindText("abcabc", "c", 4), 6);
  EXPECT_EQ(FindText("abc", "x"), -1);
}

TEST(TextUtil, LowerAsciiAndPercentEncodeLeaveMultibyteTextWhole) {
  EXPECT_EQ(LowerAscii("Content-TYPE: 中文 ÄZ"), "content-type: 中文 Äz");
  EXPECT_EQ(LowerAscii('Q'), 'q');
  EXPECT_EQ(LowerAscii('['), '[');
  const struct {
    const char* text;
    const char* keep;
    const char* encoded;
  } cases[] = {
      {"a-b_c.d~e", "-_.", "a-b_c.d%7Ee"},
      {"sig+/=", "-_.~", "sig%2B%2F%3D"},
      {"中 x", "", "%E4%B8%AD%20x"},
      {"", "-", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentEncode(c.text, c.keep), c.encoded) << c.text;
}

}  // namespace
}  // namespace orvanta

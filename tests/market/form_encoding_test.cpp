/*
 * Checks both directions of form bodies: text to percent-encoded bytes in UTF-8 or GBK, and a body
 * back to UTF-8 name and value pairs. Single values come first, then whole bodies, then charset
 * labels, and last a round trip followed by hand-written bodies that an encoder would not produce.
 * Pairs are compared as ordered lists, so a changed order fails too.
 */
#include "market/FormEncoding.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

// The charset is applied before the percent-encoding, so one character gives three escapes in
// UTF-8 and two in GBK. A character missing from GBK first becomes the text &#128512; and then its
// &, # and ; are escaped like any others.
TEST(FormEncoding, EncodesLikeABrowser) {
  struct Case {
    const char* text;
    FormCharset charset;
    const char* expected;
  } cases[] = {
      {"aZ09*-._", FormCharset::Utf8, "aZ09*-._"},
      {"a b+c&d=e%~!'()", FormCharset::Utf8, "a+b%2Bc%26d%3De%25%7E%21%27%28%29"},
      {"中", FormCharset::Utf8, "%E4%B8%AD"},
      {"中", FormCharset::Gbk, "%D6%D0"},
      // A character GBK lacks becomes a numeric character reference, then is encoded.
      {"x😀y", FormCharset::Gbk, "x%26%23128512%3By"},
      {"a?b", FormCharset::Gbk, "a%3Fb"},
      // Line breaks become CR LF whatever they were.
      {"1\n2\r3\r\n4", FormCharset::Utf8, "1%0D%0A2%0D%0A3%0D%0A4"},
      {"<script>\"'\\", FormCharset::Gbk, "%3Cscript%3E%22%27%5C"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormUrlEncode(c.text, c.charset), c.expected) << c.text;
  }
}

TEST(FormEncoding, BodyJoinsPairsInOrder) {
  std::vector<FormEntry> entries = {
      {"subject", "标题 一"}, {"pictureUrl", ""}, {"_widget_data_post_", "true"}};
  // An empty value still sends its name and the equals sign, as in "pictureUrl=", so the pair is
  // not lost.
  EXPECT_EQ(EncodeFormBody(entries, FormCharset::Gbk),
            "subject=%B1%EA%CC%E2+%D2%BB&pictureUrl=&_widget_data_post_=true");
  EXPECT_EQ(EncodeFormBody({}, FormCharset::Gbk), "");
}

TEST(FormEncoding, CharsetLabels) {
  EXPECT_EQ(FormCharsetFromLabel("GBK"), FormCharset::Gbk);
  // GBK is a superset of GB2312, so text under the older label can be read with the same charset.
  EXPECT_EQ(FormCharsetFromLabel("gb2312"), FormCharset::Gbk);
  EXPECT_EQ(FormCharsetFromLabel("UTF-8"), FormCharset::Utf8);
  EXPECT_EQ(FormCharsetFromLabel(""), FormCharset::Utf8);
}

TEST(FormEncoding, DecodesABodyAsAServerReadsIt) {
  // What a browser encodes reads back as it was, in either charset.
  const std::vector<FormEntry> entries = {{"subject", "演示 产品 & 包邮 100%"},
                                          {"details", "<p>a+b=c</p>\r\n第二行"},
                                          {"empty", ""},
                                          {"标题", "≠ 😀"}};
  for (FormCharset charset : {FormCharset::Gbk, FormCharset::Utf8}) {
    // A fresh copy for each charset, because the GBK pass changes one expected value and the UTF-8
    // pass must still see the emoji.
    std::vector<FormEntry> expected = entries;
    // GBK lacks the emoji; the browser sends them as references.
    if (charset == FormCharset::Gbk) expected[3].second = "≠ &#128512;";
    EXPECT_EQ(DecodeFormBody(EncodeFormBody(entries, charset), charset), expected);
  }
  // Empty pieces between ampersands are dropped, and a piece without an equals sign is a name with
  // an empty value. Only the first equals sign splits, so "b==2" gives "=2". Incomplete or non-hex
  // escapes stay as text while valid ones beside them decode: "%zz%41%" gives "%zzA%". Each FF
  // byte, invalid in both charsets, becomes one U+FFFD.
  const struct {
    const char* body;
    FormCharset charset;
    std::vector<FormEntry> entries;
  } cases[] = {
      {"", FormCharset::Gbk, {}},
      {"&&a=1&&", FormCharset::Gbk, {{"a", "1"}}},
      {"flag&b==2", FormCharset::Gbk, {{"flag", ""}, {"b", "=2"}}},
      {"a=%4&b=%zz%41%", FormCharset::Gbk, {{"a", "%4"}, {"b", "%zzA%"}}},
      {"a=%D1%DD%CA%BE", FormCharset::Gbk, {{"a", "演示"}}},
      {"a=%FF%FF", FormCharset::Gbk, {{"a", "\xEF\xBF\xBD\xEF\xBF\xBD"}}},
      {"a=x%FFy", FormCharset::Utf8, {{"a", "x\xEF\xBF\xBDy"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(DecodeFormBody(c.body, c.charset), c.entries);
  }
}

}  // namespace
}  // namespace orvanta

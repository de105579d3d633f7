/*
 * Tests the text layer below the store without any database: ValueTextReader, the markup and
 * attribute escaping, and the load percentage. The sample layouts are shared: one test reads them
 * through a table of paths, another cuts them at each position to show that an incomplete text
 * gives no data. The escaping tests go both ways, and the attribute texts are read back through
 * the reader, so writer and reader are held to the same rules.
 */
#include <gtest/gtest.h>

#include "config/LoadProgress.h"
#include "config/ValueText.h"

namespace orvanta {
namespace {

// The layouts the program writes, one sample each, with line breaks as stored (CR LF).
const std::string kTitles =
    "<data fieldname=\"f\">\r\n"
    "<row><biaoti>a%3Cb</biaoti><type>供应信息</type><zhuangtai>发布成功</zhuangtai></row>\r\n"
    "<row><type>t2</type><zhuangtai>z2</zhuangtai></row>\r\n"
    "<row><biaoti>  三 </biaoti><type></type><zhuangtai></zhuangtai></row>\r\n"
    "</data>";
// The second tab has blanks and breaks around its text, which the reader trims, while the break
// between "line1" and "line2" stays. Quotes inside element text are ordinary characters.
const std::string kContent =
    "<data select=\"2\" contype=\"1\">\r\n"
    "<tab name=\"n1\" ID=\"7\" checked=\"true\" model=\"html\" >%3Cp%3E&amp;nbsp;\"x\"</tab>\r\n"
    "<tab name=\"n2\" ID=\"9\" checked=\"false\" model=\"text\" >\r\n "
    "line1\r\nline2\t\r\n</tab>\r\n"
    "</data>";
// The second tab holds nothing but a line break, which reads as an empty text.
const std::string kSources =
    "<data>\r\n"
    "<tab name=\"tab4_1\" title=\"句子\"checked=\"true\" >\r\n一。二。</tab>\r\n"
    "<tab name=\"tab4_2\" title=\"段落\"checked=\"false\" >\r\n</tab>\r\n"
    "</data>";
// Three levels below the root, with indentation between the elements that must not be counted as
// children. The title "g'1" has a single quote inside double quotes, which does not end the value.
const std::string kImages =
    "<data>\r\n"
    "  <tab title=\"图片\" regx=\"\" minpic=\"1\" maxpic=\"3\">\r\n"
    "    <tb checked=\"true\" title=\"g'1\">\r\n"
    "      <img checked=\"true\">http://a/1.jpg</img>\r\n"
    "      <img checked=\"false\">http://a/2.jpg?x%3D1</img>\r\n"
    "    </tb>\r\n"
    "    <tb checked=\"false\" title=\"g2\">\r\n"
    "    </tb>\r\n"
    "  </tab>\r\n"
    "</data>";
// The declaration and the comment come before the root and do not count as elements, so "@1" is
// still "data". The password value is in single quotes and contains a double quote.
const std::string kLogin =
    "<?xml version=\"1.0\"?>\r\n<!-- panel -->\r\n"
    "<data url=\"u\" loginOK=\"ok\"><username type=\"post\" name=\"TPL_username\" "
    "value=\"a&lt;b&gt;&amp;c&apos;d&quote;e&quot;f&nbsp;g&#38;\"/>"
    "<password value='p\"w'/></data>";

TEST(ValueTextReader, ReadsEveryPathOfTheStoredLayouts) {
  // One row gives all the expected answers for one path; a null name or text skips that check,
  // whereas "" demands an empty answer.
  struct Case {
    const std::string* text;
    const char* path;
    int count;             // ChildCount(path)
    const char* attrName;  // nullptr: no attribute read
    const char* attrValue;
    const char* text_;  // Text(path)
  } cases[] = {
      {&kTitles, "@1", 3, "fieldname", "f", nullptr},
      {&kTitles, "@1/", 3, "fieldname", "f", nullptr},
      {&kTitles, "@1/@1/biaoti", 0, nullptr, nullptr, "a%3Cb"},
      {&kTitles, "@1/@1/type", 0, nullptr, nullptr, "供应信息"},
      {&kTitles, "@1/@2/biaoti", 0, nullptr, nullptr, ""},
      {&kTitles, "@1/@2/zhuangtai", 0, nullptr, nullptr, "z2"},
      {&kTitles, "@1/@3/biaoti", 0, nullptr, nullptr, "三"},
      {&kTitles, "@1/@4", 0, "fieldname", "", ""},
      {&kTitles, "@1/@0", 0, nullptr, nullptr, ""},
      {&kContent, "@1/", 2, "select", "2", nullptr},
      {&kContent, "@1/@1", 0, "model", "html", "%3Cp%3E&amp;nbsp;\"x\""},
      {&kContent, "@1/@2", 0, "ID", "9", "line1\r\nline2"},
      {&kContent, "@1/@2", 0, "checked", "false", nullptr},
      {&kContent, "@1/@2", 0, "missing", "", nullptr},
      // No blank between two attributes.
      {&kSources, "@1/@1", 0, "title", "句子", "一。二。"},
      {&kSources, "@1/@1", 0, "checked", "true", nullptr},
      {&kSources, "@1/@2", 0, "checked", "false", ""},
      // Deep paths.
      {&kImages, "@1/@1", 2, "maxpic", "3", nullptr},
      {&kImages, "@1/@1/@1", 2, "title", "g'1", nullptr},
      {&kImages, "@1/@1/@1/@2", 0, "checked", "false", "http://a/2.jpg?x%3D1"},
      {&kImages, "@1/@1/@1/@2/", 0, "checked", "false", "http://a/2.jpg?x%3D1"},
      {&kImages, "@1/@1/@2", 0, "title", "g2", ""},
      {&kImages, "@1/@1/@3", 0, "title", "", ""},
      // Named child of the root; entities decoded in attributes only, others left alone.
      {&kLogin, "@1", 2, "url", "u", nullptr},
      {&kLogin, "@1/username", 0, "value", "a<b>&c'd\"e\"f&nbsp;g&#38;", ""},
      {&kLogin, "@1/password", 0, "value", "p\"w", nullptr},
      {&kLogin, "@1/nothing", 0, "value", "", ""},
      // Paths that name nothing.
      {&kTitles, "@2", 0, "fieldname", "", ""},
      {&kTitles, "@12", 0, "fieldname", "", ""},
      {&kTitles, "", 0, "fieldname", "", ""},
      {&kTitles, "@1/@x", 0, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    ValueTextReader reader(*c.text);
    SCOPED_TRACE(c.path);
    // Holds even for rows whose path names nothing: a wrong path gives a count of 0 and empty
    // strings and does not make the text unparsed.
    EXPECT_TRUE(reader.IsParsed());
    EXPECT_EQ(reader.ChildCount(c.path), c.count);
    if (c.attrName) {
      EXPECT_EQ(reader.Attribute(c.path, c.attrName), c.attrValue);
    }
    if (c.text_) {
      EXPECT_EQ(reader.Text(c.path), c.text_);
      EXPECT_EQ(reader.TextView(c.path), c.text_);
    }
  }
}

TEST(ValueTextReader, ListsChildNamesInOrder) {
  ValueTextReader reader(kTitles);
  EXPECT_EQ(reader.ChildNames("@1/@1"), (std::vector<std::string>{"biaoti", "type", "zhuangtai"}));
  // The second row has no title, so its first child is "type" and not "biaoti". The position of a
  // field can differ between rows, which is why fields are addressed by name.
  EXPECT_EQ(reader.ChildNames("@1/@2"), (std::vector<std::string>{"type", "zhuangtai"}));
  EXPECT_TRUE(reader.ChildNames("@1/@9").empty());
}

TEST(ValueTextReader, TextsThatDoNotParseYieldNothing) {
  // Each text breaks one rule, and several would yield a child or an attribute if the part before
  // the error were kept.
  const char* broken[] = {
      "",
      "plain text",
      "<data>",                           // never closed
      "<data><row></data>",               // mismatched end tag
      "<data><row>x</wor></row></data>",  // mismatched end tag
      "<data a=\"1></data>",              // unterminated attribute value
      "<data a=1></data>",                // unquoted value
      "<data",                            // unterminated tag
      "<data><row",                       // unterminated tag
      "</data>",                          // end tag first
      "<data><!-- never closed </data>",
      "<",
  };
  for (const char* text : broken) {
    ValueTextReader reader(text);
    SCOPED_TRACE(text);
    EXPECT_FALSE(reader.IsParsed());
    EXPECT_EQ(reader.ChildCount("@1/"), 0);
    // Two of the broken texts do carry an attribute "a" with the value 1, so this fails if a
    // partly read element is exposed.
    EXPECT_EQ(reader.Attribute("@1", "a"), "");
    EXPECT_EQ(reader.Text("@1"), "");
    EXPECT_TRUE(reader.ChildNames("@1/").empty());
  }
}

TEST(ValueTextReader, EveryCutShortTextYieldsNothing) {
  // A save cut off anywhere (before the final "</data>" is complete) never reads as data, and
  // no read runs past the end of the text.
  for (const std::string* full : {&kTitles, &kContent, &kSources, &kImages, &kLogin}) {
    // Stops one short of the full length. Each sample ends with the ">" of its last end tag, so
    // every prefix is incomplete; a sample with a line break after that tag would parse at its
    // last cut and fail here.
    for (size_t cut = 0; cut < full->size(); ++cut) {
      ValueTextReader reader(full->substr(0, cut));
      ASSERT_FALSE(reader.IsParsed()) << *full << " cut at " << cut;
      EXPECT_EQ(reader.ChildCount("@1/@1"), 0);
      EXPECT_EQ(reader.Text("@1/@1/@1"), "");
    }
    EXPECT_TRUE(ValueTextReader(*full).IsParsed());
  }
}

TEST(ValueTextReader, ToleratesLooseTextAndReplacesOnLoad) {
  // A "<" that cannot open markup is text; a second top-level element is ignored.
  ValueTextReader reader("<data><t>1 < 2 <= 3</t></data><other/>");
  ASSERT_TRUE(reader.IsParsed());
  // A blank or "=" after "<" cannot begin a tag name, so both signs stay in the text.
  EXPECT_EQ(reader.Text("@1/@1"), "1 < 2 <= 3");
  EXPECT_EQ(reader.ChildCount("@1/"), 1);
  EXPECT_TRUE(reader.Load("<x><y/><y/></x>"));
  EXPECT_EQ(reader.ChildCount("@1/"), 2);
  // A failed load also discards the earlier content: the count drops from 2 to 0 instead of
  // keeping the old tree.
  EXPECT_FALSE(reader.Load("<x>"));
  EXPECT_EQ(reader.ChildCount("@1/"), 0);
}

TEST(ValueTextReader, DeepNestingDoesNotExhaustTheStack) {
  std::string text;
  // A reader that called itself once per level, while parsing or while freeing its tree, would
  // risk running out of stack at this depth.
  const int depth = 200000;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  ValueTextReader reader(text);
  ASSERT_TRUE(reader.IsParsed());
  // Reads just four levels down; what matters is that the whole text was parsed, and each level
  // has exactly one child.
  EXPECT_EQ(reader.ChildCount("@1/@1/@1/@1"), 1);
}

TEST(Markup, EscapesInOrderAndUndoes) {
  // A slash is escaped only directly before ">": "<br/>" ends in "%2F%3E", while "</p>" and "a/b"
  // keep theirs. Escaping "%" itself keeps a literal "%3D" apart from an escaped "=": "x%3Dy"
  // becomes "x%253Dy". Undoing "%25" before "%3D" would turn that into "x=y".
  struct Case {
    const char* plain;
    const char* escaped;
  } cases[] = {
      {"a=b", "a%3Db"},
      {"<br/>", "%3Cbr%2F%3E"},
      {"<p>x</p>", "%3Cp%3Ex%3C/p%3E"},
      {"a&nbsp;b", "a&amp;nbsp;b"},
      {"a/b > c", "a/b %3E c"},
      // The two escapes beyond the ordered replacements: "%" and a literal "&amp;nbsp;".
      {"100%", "100%25"},
      {"x%3Dy", "x%253Dy"},
      {"&amp;nbsp;", "%26amp;nbsp;"},
      {"&amp; &lt;", "&amp; &lt;"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeMarkup(c.plain), c.escaped) << c.plain;
    // Runs each row backwards too, so no two different plain texts in the table may share an
    // escaped form.
    EXPECT_EQ(UnescapeMarkup(c.escaped), c.plain) << c.escaped;
  }
  // Texts written by the ordered replacements alone still read back as before.
  EXPECT_EQ(UnescapeMarkup("%3Cb%3E%3D&amp;nbsp;%2F%3E"), "<b>=&nbsp;/>");
}

TEST(Markup, AttributeTextReadsBackThroughTheReader) {
  for (std::string_view text : {"plain", "say \"hi\"", "&lt;b&gt; &amp; &apos; &quot; &quote;",
                                "a&b", "<tag attr='x'>", "%3D&nbsp;"}) {
    // The reader decodes entities in attribute values, so text that already looks like an entity,
    // such as "&lt;", must be written in a way that survives the decoding.
    ValueTextReader reader("<data v=\"" + AttributeText(text) + "\"/>");
    EXPECT_EQ(reader.Attribute("@1", "v"), text);
  }
  // An ampersand that does not begin a known entity is left as it is, so ordinary addresses are
  // stored unchanged.
  EXPECT_EQ(AttributeText("http://x/?a=1&b=2"), "http://x/?a=1&b=2");
}

TEST(LoadProgress, FollowsTheTitleListLoad) {
  // The percentage is rounded down, so 2 of 3 gives 66. A total of 0 gives 0 even with 5 loaded,
  // which avoids a division by zero, and the finished flag gives 100 whatever the counts say, as
  // with 3 of 10.
  struct Case {
    int loaded, total;
    bool finished;
    int percent;
  } cases[] = {
      {0, 0, false, 0},     {0, 10, false, 0}, {1, 10, false, 10}, {2, 3, false, 66},
      {10, 10, false, 100}, {0, 0, true, 100}, {5, 0, false, 0},   {3, 10, true, 100},
  };
  for (const auto& c : cases) {
    LoadProgress p;
    p.TitlesLoaded = c.loaded;
    p.TitlesTotal = c.total;
    p.ConfigLoadFinished = c.finished;
    EXPECT_EQ(p.LoadPercent(), c.percent) << c.loaded << "/" << c.total;
  }
}

}  // namespace
}  // namespace orvanta

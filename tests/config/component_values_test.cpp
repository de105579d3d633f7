// The value texts of the components: the stored layouts byte for byte, every reader's rules,
// hostile texts that must read back unchanged, and the save through the database.
#include <gtest/gtest.h>

#include "config/ComponentValues.h"
#include "config/ConfigSave.h"
#include "config/LibraryValues.h"
#include "config/LoadProgress.h"
#include "config/TitleListValue.h"
#include "config/ValueText.h"
#include "content/ContentState.h"
#include "support/TempDir.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

std::vector<TitleRow> Rows(const TitleList& list) {
  return list.Rows();
}

// Whole strings are compared, so spacing counts as much as structure: CRLF line ends, no blank
// between title and checked in the sources, and a blank before the closing bracket of a content
// tab.
TEST(ComponentLayouts, AreWrittenByteForByte) {
  TitleList titles;
  // The all-empty second row must still come out as a row with three empty elements; the first and
  // third show "<" stored as %3C and "=" as %3D.
  TitleRowInput rows[] = {{"a<b", "供应信息", "发布成功"}, {"", "", ""}, {"x=y", "", ""}};
  titles.AppendRows(rows);
  // Two escapes meet in one text: angle brackets become %3C and %3E while "&" becomes &amp;, so
  // &nbsp; is stored as &amp;nbsp; and the square brackets stay as they are.
  std::vector<ContentItem> content = {{"名<1>", 7, "<p>[name]&nbsp;</p>", "html", 1},
                                      {"二", 9, "text", "text", 0}};
  // The number 1 has no place in the stored label: only the name, as bz, and the escaped text
  // appear in the expected value.
  LabelEntry label{1, "联系", "a<b>c"};
  // An edit's text goes into an attribute with entities (&quot; &amp; &lt; &gt;) rather than
  // percent codes, and the apostrophe stays plain.
  InputControl edit{"添加人_编辑框", InputControl::Kind::kEdit, "it's \"x\" & <y>"};
  InputControl list{"列表框1", InputControl::Kind::kList, "", 1, {{3, "甲"}, {4, "乙"}}};
  // The same list is written twice: with its items as "3,甲|4,乙", and with itemsHidden set, where
  // name, type and select remain but the element is empty.
  InputControl hidden = list;
  hidden.itemsHidden = true;
  InputControl combo{"企业大分类_组合框", InputControl::Kind::kCombo, "", -1, {}};
  // The grid is passed to the writer but has no input element in the expected text: four controls
  // come out of the five given.
  InputControl grid{"高级表格1", InputControl::Kind::kGrid};
  // The name "x" is not what gets stored: the writer puts fabuleixing1 there. The other eight
  // fields each land in an attribute of their own.
  PublishType publish{"html",       "http://o/f.htm?a=1",   "true", "x",
                      "http://o/p", "恭喜您，信息发布成功", "供应", "false",
                      "true"};
  ImageLibrarySnapshot images;
  images.settings = {"图片", "a\"b", "1", "3"};
  // Entry 6 is nested in group 5 through its parent number. Entry 7 names parent 99, which does
  // not exist, so it is left out; group 8 has no images and still gets an opening and a closing
  // tag.
  images.records = {{5, -1, "it's", true, kImageGroup},
                    {6, 5, "http://x/a.jpg?w=1", false, kImageEntry},
                    {7, 99, "orphan", true, kImageEntry},
                    {8, -1, "空", false, kImageGroup}};

  struct Case {
    const char* what;
    std::string written;
    std::string expected;
  } cases[] = {
      {"title list", WriteTitleListValue(titles, "subject"),
       "<data fieldname=\"subject\">\r\n"
       "<row><biaoti>a%3Cb</biaoti><type>供应信息</type><zhuangtai>发布成功</zhuangtai></row>\r\n"
       "<row><biaoti></biaoti><type></type><zhuangtai></zhuangtai></row>\r\n"
       "<row><biaoti>x%3Dy</biaoti><type></type><zhuangtai></zhuangtai></row>\r\n"
       "</data>"},
      {"empty title list", WriteTitleListValue(TitleList(), ""),
       "<data fieldname=\"\">\r\n</data>"},
      {"content", WriteContentValue(content, 2, ContentChoiceMode::k指定随机),
       "<data select=\"2\" contype=\"2\">\r\n"
       "<tab name=\"名%3C1%3E\" ID=\"7\" checked=\"true\" model=\"html\" >"
       "%3Cp%3E[name]&amp;nbsp;%3C/p%3E</tab>\r\n"
       "<tab name=\"二\" ID=\"9\" checked=\"false\" model=\"text\" >text</tab>\r\n"
       "</data>"},
      {"empty content", WriteContentValue({}, 0, ContentChoiceMode::k全部随机),
       "<data select=\"0\" contype=\"1\">\r\n</data>"},
      {"interval", WriteIntervalValue("8", "20"),
       "<data>\r\n<tab name=\"发布间隔起始_编辑框\" value=\"8\" />\r\n"
       "<tab name=\"发布间隔结束_编辑框\" value=\"20\" />\r\n</data>"},
      {"sources", WriteSourcesValue("a=b。", "p", 2),
       "<data>\r\n<tab name=\"tab4_1\" title=\"句子\"checked=\"false\" >\r\na%3Db。</tab>\r\n"
       "<tab name=\"tab4_2\" title=\"段落\"checked=\"true\" >\r\np</tab>\r\n</data>"},
      {"sources, label page", WriteSourcesValue("", "", 3),
       "<data>\r\n<tab name=\"tab4_1\" title=\"句子\"checked=\"false\" >\r\n</tab>\r\n"
       "<tab name=\"tab4_2\" title=\"段落\"checked=\"false\" >\r\n</tab>\r\n</data>"},
      {"input controls", WriteInputControlsValue({edit, list, hidden, combo, grid}),
       "<data>\r\n<tab>\r\n"
       "<input name=\"添加人_编辑框\" type=\"文本框\" text=\"it's &quot;x&quot; &amp; &lt;y&gt;\">"
       "</input>\r\n"
       "<input name=\"列表框1\" type=\"列表框\" select=\"1\">3,甲|4,乙</input>\r\n"
       "<input name=\"列表框1\" type=\"列表框\" select=\"1\"></input>\r\n"
       "<input name=\"企业大分类_组合框\" type=\"组合框\" select=\"-1\"></input>\r\n"
       "</tab>\r\n</data>"},
      {"generator", WriteGeneratorValue("从【字符1】到【字符2】", {"北京\r\n上海", "a=b", ""}),
       "<data format=\"从【字符1】到【字符2】\">\r\n<tab "
       "name=\"字符1_编辑框\">\r\n北京\r\n上海</tab>\r\n"
       "<tab name=\"字符2_编辑框\">\r\na%3Db</tab>\r\n<tab name=\"字符3_编辑框\">\r\n</tab>\r\n"
       "</data>"},
      {"images", WriteImageLibraryValue(images),
       "<data>\r\n  <tab title=\"图片\" regx=\"a&quot;b\" minpic=\"1\" maxpic=\"3\">\r\n"
       "    <tb checked=\"true\" title=\"it's\">\r\n"
       "      <img checked=\"false\">http://x/a.jpg?w%3D1</img>\r\n"
       "    </tb>\r\n    <tb checked=\"false\" title=\"空\">\r\n    </tb>\r\n  </tab>\r\n</data>"},
      {"publish types", WritePublishTypesValue({publish}),
       "<data>\r\n<tab name=\"fabuleixing1\" checked=\"true\" disabled=\"false\" title=\"供应\" "
       "model=\"html\" weburl=\"http://o/f.htm?a%3D1\" posturl=\"http://o/p\" "
       "postOK=\"恭喜您，信息发布成功\" postmodel=\"true\" />\r\n</data>"},
      {"labels", WriteLabelsValue({label}),
       "<data>\r\n<tab bz=\"联系\">\r\na%3Cb%3Ec</tab>\r\n</data>"},
  };
  // EXPECT rather than ASSERT lets the remaining layouts run after a mismatch, and the case's name
  // tells which one differed.
  for (const auto& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

// The limit counts GBK bytes, not UTF-8 bytes or characters, and the number in the appended note
// counts the GBK bytes left out.
TEST(ComponentLayouts, LongEditTextIsCutAtFiftyThousandGbkBytes) {
  std::string ascii(50003, 'a');
  // 50003 bytes are 3 over the limit, so 50000 remain and the note says 3. The note itself comes
  // on top of the 50000.
  EXPECT_EQ(CutLongInputText(ascii), std::string(50000, 'a') + "...后面略掉3个字符...");
  EXPECT_EQ(CutLongInputText(std::string(49999, 'a')), std::string(49999, 'a'));
  // A two-byte character across the limit is left out whole, never cut in half.
  std::string cjk = std::string(49999, 'a') + "中文";
  // 49999 bytes plus two characters of 2 bytes each make 50003. The first character would fill
  // bytes 50000 and 50001, so both go and the note says 4 although only 49999 bytes remain.
  EXPECT_EQ(CutLongInputText(cjk), std::string(49999, 'a') + "...后面略掉4个字符...");
  // The writer applies the cut itself, so callers may hand it text of any length. What was cut is
  // gone from the stored value: reading gives the shortened text with its note.
  std::string written = WriteInputControlsValue({{"编辑框2", InputControl::Kind::kEdit, ascii}});
  auto read = ReadInputControlsValue(written);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->at(0).text, std::string(50000, 'a') + "...后面略掉3个字符...");
}

// The writer takes the stored panel as its base and changes only the account and the password. The
// stored password is blanked in every case, even where the credentials are unusable and the
// account stays "old".
TEST(ComponentLayouts, LoginPanelKeepsTheAccountAndNeverThePassword) {
  const std::string stored =
      "<data url=\"http://l/\" loginOK=\"欢迎\" encode=\"gbk\">\r\n"
      "<username type=\"post\" name=\"TPL_username\" value=\"old\" />\r\n"
      "<password type=\"post\" name=\"TPL_password\" value=\"leaked\" />\r\n"
      "<verifycode type=\"post\" name=\"c\" value=\"\" verifyurl=\"\" />\r\n</data>";
  // Only credentials with exactly one comma replace the account in these cases. The quote in
  // seller"1 also checks that the account is escaped as an attribute and comes back unescaped.
  struct Case {
    const char* credentials;
    const char* account;  // read back by the login window's reader
  } cases[] = {{"seller\"1,secret", "seller\"1"},
               {"a,b,c", "old"},  // a password with "," is not stored: the account stays
               {"only", "old"},
               {"", "old"}};
  for (const auto& c : cases) {
    std::string written = WriteLoginPanelValue(stored, c.credentials);
    // Starts false so that the true expected below must have been set by the reader; the
    // unreadable case further down starts from true for the same reason.
    bool readable = false;
    EXPECT_EQ(ReadLoginAccount(written, &readable), c.account) << c.credentials;
    EXPECT_TRUE(readable);
    ValueTextReader r(written);
    EXPECT_EQ(r.Attribute("@1/password", "value"), "") << c.credentials;
    // Attributes the writer has no new value for must survive the rewrite, here the login text and
    // the name of the verify code field.
    EXPECT_EQ(r.Attribute("@1", "loginOK"), "欢迎");
    EXPECT_EQ(r.Attribute("@1/verifycode", "name"), "c");
    // Searches the whole text, because the password must not turn up in any other attribute or
    // element either.
    EXPECT_EQ(written.find("secret"), std::string::npos);
  }
  // With nothing stored, or a stored text that does not parse, there is no panel to rewrite: the
  // result is empty even though the credentials are usable.
  EXPECT_EQ(WriteLoginPanelValue("", "a,b"), "");
  EXPECT_EQ(WriteLoginPanelValue("<data><username", "a,b"), "");
  bool readable = true;
  EXPECT_EQ(ReadLoginAccount("<data><username", &readable), "");
  EXPECT_FALSE(readable);
}

// Every text must read back as it was written, through every component that stores user text.
TEST(ComponentRoundTrip, HostileTextsReadBackUnchanged) {
  // Texts that look already escaped catch a wrong number of decodings: "%3D" must not return as
  // "=", and "&amp;nbsp;" must not shrink to "&nbsp;". The last entry is over 1 MiB, far past the
  // limit for edit texts.
  const std::vector<std::string> hostile = {"<",
                                            ">",
                                            "=",
                                            "/>",
                                            "&nbsp;",
                                            "&amp;",
                                            "&amp;nbsp;",
                                            "\"",
                                            "'",
                                            "%3D",
                                            "%25",
                                            "%",
                                            "</data>",
                                            "]]>",
                                            "中文",
                                            "😀",
                                            "a\rb",
                                            "&lt;&quot;&quote;",
                                            "<tab name=\"x\">",
                                            std::string(1 << 20, 'z') + "<=>"};
  for (const std::string& raw : hostile) {
    // Element texts lose blanks and line breaks at their ends by design: wrap them.
    const std::string h = "[" + raw + "]";
    // Keeps a failure message short; without it the last entry would print a megabyte.
    const std::string shown = h.size() > 40 ? h.substr(0, 40) : h;

    TitleList titles;
    // The text fills all three columns and, below, the field name too, which the loader returns.
    // So one pass covers both attribute and element escaping.
    TitleRowInput row{h, h, h};
    titles.AppendRows({&row, 1});
    TitleList back;
    LoadProgress progress;
    EXPECT_EQ(LoadTitleListValue(WriteTitleListValue(titles, h), back, progress), h) << shown;
    ASSERT_EQ(back.RowCount(), 1u) << shown;
    auto r = back.Row(0);
    EXPECT_TRUE(r->title == h && r->publishType == h && r->status == h) << shown;

    ContentValue content =
        ReadContentValue(WriteContentValue({{h, 1, h, h, 1}}, 1, ContentChoiceMode::k全部随机));
    ASSERT_EQ(content.entries.size(), 1u) << shown;
    EXPECT_TRUE(content.entries[0] == (ContentValue::Entry{h, h, h, true})) << shown;

    IntervalValue interval = ReadIntervalValue(WriteIntervalValue(h, h));
    EXPECT_TRUE(interval.from == h && interval.to == h) << shown;

    // The reader ends the text with CRLF, so the expected value has a line end that was never
    // written.
    SourcesValue sources = ReadSourcesValue(WriteSourcesValue(h, h, 1));
    EXPECT_EQ(sources.sentences->text, h + "\r\n") << shown;
    EXPECT_EQ(sources.paragraphs->text, h + "\r\n") << shown;

    // The edit takes the raw text without the brackets: it is stored in an attribute, whose ends
    // are not trimmed.
    InputControl edit{"编辑框2", InputControl::Kind::kEdit, raw};
    // Items are stored as number, comma, text. The extra comma checks that only the first one
    // separates: "5,[<],more" must give number 5 and the text "[<],more".
    InputControl combo{h, InputControl::Kind::kCombo, "", 0, {{5, h + ",more"}}};
    auto inputs = ReadInputControlsValue(WriteInputControlsValue({edit, combo}));
    ASSERT_TRUE(inputs) << shown;
    ASSERT_EQ(inputs->size(), 2u);
    // The oversized entry is skipped here because the writer shortens it, so it cannot come back
    // equal.
    if (raw.size() < 50000) EXPECT_EQ(inputs->at(0).text, raw) << shown;
    // Compares the whole control, so kind, selection and item number must survive along with the
    // name and the item text.
    EXPECT_EQ(inputs->at(1), combo) << shown;

    GeneratorValue generator = ReadGeneratorValue(WriteGeneratorValue(h, {h, h, h}));
    EXPECT_EQ(generator.pattern, h) << shown;
    EXPECT_EQ(generator.words, std::vector<std::string>(3, h)) << shown;

    ImageLibrarySnapshot images;
    images.settings = {h, h, h, h};
    // Record 2 points to record 1 as its parent. The reader returns this link as nesting, an image
    // inside its group, which is why the checks below use groups[0].images[0].
    images.records = {{1, -1, h, true, kImageGroup}, {2, 1, h, true, kImageEntry}};
    ImageLibraryValue imagesBack = ReadImageLibraryValue(WriteImageLibraryValue(images));
    EXPECT_EQ(imagesBack.settings, images.settings) << shown;
    ASSERT_EQ(imagesBack.groups.size(), 1u) << shown;
    EXPECT_EQ(imagesBack.groups[0].name, h) << shown;
    ASSERT_EQ(imagesBack.groups[0].images.size(), 1u) << shown;
    EXPECT_EQ(imagesBack.groups[0].images[0].address, h) << shown;

    // The name has to be fabuleixing1, the one the writer gives to a single type; another name
    // would be replaced on writing and the comparison of the whole struct would fail.
    PublishType type{h, h, "true", "fabuleixing1", h, h, h, "false", "true"};
    auto typesBack = ReadPublishTypesValue(WritePublishTypesValue({type}));
    ASSERT_EQ(typesBack.size(), 1u) << shown;
    EXPECT_EQ(typesBack[0], type) << shown;

    auto labels = ReadLabelsValue(WriteLabelsValue({{1, h, h}}));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_TRUE(labels[0].first == h && labels[0].second == h) << shown;
  }
}

TEST(ComponentReaders, FollowTheLoadRules) {
  // select "0" (or none) makes the first entry current; checked flags and contype apart.
  ContentValue content = ReadContentValue(
      "<data select=\"0\" contype=\"1\"><tab name=\"a\" ID=\"5\" checked=\"true\" model=\"html\" "
      ">x</tab><tab name=\"b\" ID=\"5\" checked=\"true\" model=\"text\" >y</tab></data>");
  // Both entries share ID 5 and both are kept: a repeated ID neither merges nor drops entries.
  EXPECT_EQ(content.select, 1);
  // contype "1" leaves checkedOnly false although both entries are checked; contype "2" sets it,
  // as the next value shows.
  EXPECT_FALSE(content.checkedOnly);
  ASSERT_EQ(content.entries.size(), 2u);
  EXPECT_TRUE(content.entries[0].checked && content.entries[1].checked);
  // A select that is not a number falls back to 1 as well, even when there are no entries to
  // select.
  EXPECT_EQ(ReadContentValue("<data select=\"x\" contype=\"2\"></data>").select, 1);
  EXPECT_TRUE(ReadContentValue("<data select=\"x\" contype=\"2\"></data>").checkedOnly);

  // Sentences split at "。": each sentence with its "。" on a line of its own.
  SourcesValue sources = ReadSourcesValue(
      "<data><tab name=\"tab4_1\" title=\"句子\"checked=\"true\" split=\"。\" >甲。乙。</tab>"
      "<tab name=\"tab4_2\" title=\"段落\"checked=\"false\" >a%3Db</tab></data>");
  // With split="。" the text 甲。乙。 becomes two lines. The paragraphs have no split attribute and
  // stay one line, with %3D turned back into "=".
  EXPECT_EQ(sources.sentences->text, "甲。\r\n乙。\r\n");
  EXPECT_EQ(sources.sentences->title, "句子");
  EXPECT_EQ(sources.paragraphs->text, "a=b\r\n");
  // The page to show follows from the checked flag: tab4_1 has "true", which gives page 1.
  EXPECT_EQ(sources.pageToShow, 1);

  // When parses is false the reader returns no value at all, rather than a list with the bad
  // control left out; select is then not looked at.
  struct InputCase {
    const char* what;
    const char* text;
    bool parses;
    int select;
  } inputs[] = {
      {"whole select",
       "<data><tab><input name=\"列表框1\" type=\"列表框\" select=\"2\">1,a</input>"
       "</tab></data>",
       true, 2},
      {"one and a half",
       "<data><tab><input name=\"列表框1\" type=\"列表框\" select=\"1.5\">"
       "1,a</input></tab></data>",
       true, -1},
      {"last of a repeated attribute",
       "<data><tab><input name=\"c\" type=\"组合框\" select=\"1\" "
       "select2=\"0\">1,a</input></tab></data>",
       true, 1},
      {"& in an attribute",
       "<data><tab><input name=\"e\" type=\"文本框\" text=\"a & b\">"
       "</input></tab></data>",
       false, 0},
      {"< in an attribute",
       "<data><tab><input name=\"e\" type=\"文本框\" text=\"a<b\">"
       "</input></tab></data>",
       false, 0},
  };
  for (const auto& c : inputs) {
    auto read = ReadInputControlsValue(c.text);
    ASSERT_EQ(read.has_value(), c.parses) << c.what;
    // The guard matters: reading the first control of an empty result would be undefined
    // behaviour.
    if (c.parses) EXPECT_EQ(read->at(0).select, c.select) << c.what;
  }
  // Grids (only templates carry them): number, plain and Base64 columns.
  auto grid = ReadInputControlsValue(
      "<data><tab><input name=\"高级表格1\" type=\"高级表格\">a,5Lit,c,eA==,eQ==|b</input>"
      "</tab></data>");
  // Stops here if the grid is missing, since the lines below index into it.
  ASSERT_TRUE(grid && grid->size() == 1);
  ASSERT_EQ(grid->at(0).grid.size(), 2u);
  // "|" separates rows and "," columns. Column 0 is the row's number, which the text does not
  // hold; a and c are taken plainly, while 5Lit, eA== and eQ== are decoded from Base64 to 中, x and
  // y.
  EXPECT_EQ(grid->at(0).grid[0], (std::array<std::string, 6>{"1", "a", "中", "c", "x", "y"}));
  // The second row holds a single column and is still accepted; its number 2 comes from its
  // position.
  EXPECT_EQ(grid->at(0).grid[1][0], "2");
  EXPECT_EQ(grid->at(0).grid[1][1], "b");
}

TEST(ComponentReaders, TheLastCheckedImageGroupBecomesCurrent) {
  // Both groups are checked, but a library has one current group, so the order in the text decides
  // and 二 wins over 一.
  ImageLibraryValue value = ReadImageLibraryValue(
      "<data><tab title=\"t\" regx=\"\" minpic=\"1\" maxpic=\"2\">"
      "<tb checked=\"true\" title=\"一\"><img checked=\"true\">a%3Db</img></tb>"
      "<tb checked=\"true\" title=\"二\"></tb></tab></data>");
  ImageLibrary library;
  EXPECT_EQ(library.Replace(value.settings, value.groups), 0u);
  auto current = library.Find(library.CurrentGroup());
  ASSERT_TRUE(current);
  EXPECT_EQ(current->text, "二");
  EXPECT_EQ(library.Settings().maxpic, "2");
  auto records = library.Records();
  // Two groups and one image make three records in one flat list; the image of the first group is
  // at index 1 with its address decoded.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].text, "a=b");
}

TEST(TitleListLoad, AppendsInBatchesAndReportsProgress) {
  std::string text = "<data fieldname=\"subject\">\r\n";
  // Ten titled rows, of which only the third has a status, plus the untitled row added after the
  // loop make the total of 11.
  for (int i = 1; i <= 10; ++i)
    text += "<row><biaoti>t" + std::to_string(i) + "</biaoti><type></type><zhuangtai>" +
            (i == 3 ? "发布成功" : "") + "</zhuangtai></row>\r\n";
  text += "<row><type>供应信息</type><zhuangtai>x</zhuangtai></row>\r\n</data>";
  // The title already in the list must be gone after the load: the first row is then t1 and the
  // count is 11, not 12.
  TitleList titles;
  (void)titles.AppendTitle("old");
  LoadProgress progress;
  std::vector<size_t> batches;
  TitleListLoad options;
  // Batches of 4 over 11 rows end at 4, 8 and 11, so the last batch holds only 3 and is still
  // reported.
  options.batchRows = 4;
  // onBatch gets the running count, not the size of the batch. The shared progress counter must
  // already show that count when the callback runs.
  options.onBatch = [&](size_t loaded, size_t total) {
    EXPECT_EQ(total, 11u);
    EXPECT_EQ(progress.TitlesLoaded.load(), static_cast<int>(loaded));
    batches.push_back(loaded);
  };
  EXPECT_EQ(LoadTitleListValue(text, titles, progress, options), "subject");
  EXPECT_EQ(batches, (std::vector<size_t>{4, 8, 11}));
  EXPECT_EQ(progress.TitlesTotal.load(), 11);
  auto rows = Rows(titles);
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0].number, 1);
  EXPECT_EQ(rows[0].title, "t1");
  EXPECT_EQ(rows[2].status, "发布成功");
  // A row without biaoti has an empty title.
  EXPECT_EQ(rows[10].title, "");
  EXPECT_EQ(rows[10].publishType, "供应信息");
  // Numbering starts again with the load, so the last of the 11 rows has number 11.
  EXPECT_EQ(rows[10].number, 11);

  // No rows, and a text that does not parse: the list ends empty.
  for (const char* empty : {"<data fieldname=\"\">\r\n</data>", "<data><row>"}) {
    // A fresh progress for each text, so the zero total is not a leftover. The list is not fresh:
    // the first text meets the 11 rows loaded above and must clear them.
    LoadProgress p;
    (void)LoadTitleListValue(empty, titles, p);
    EXPECT_EQ(titles.RowCount(), 0u) << empty;
    EXPECT_EQ(p.TitlesTotal.load(), 0);
  }
}

// The save through the database: every component in the shipped component table, the unknown
// ones kept, a save-as that becomes current, and a duplicate name refused without a trace.
TEST(ConfigSave, WritesEveryComponentAndReloadsTheSameState) {
  testing::TempDir dir;
  // The store works on the database built here, so nothing below makes sense if building it
  // failed.
  ASSERT_TRUE(testing::BuildDemoDatabase(dir.Path()));
  ConfigStore store(dir.Path());
  TitleList titles;
  (void)titles.AppendTitle("标题<1>");
  ContentState content;
  (void)content.library.AddContent("html", "描述", "<p>x</p>", 1);
  (void)content.labels.AddLabel("联系", "电话=1");
  content.sentences.SetText("句子。\r\n");
  // Holds pointers to titles and content, so both must outlive the saves below; the same sources
  // serve all three.
  SaveSources sources;
  sources.titles = &titles;
  sources.content = &content;
  sources.window.intervalFrom = "3";
  sources.window.intervalTo = "9";
  sources.window.titlePattern = "【字符1】";
  sources.window.words = {"a", "b", "c"};
  // Ends up as the select of the content value, which is why the expected text below is written
  // with 1.
  sources.window.contentTreeIndex = 1;
  sources.accountCredentials = "seller,pw";
  sources.currentConfigName = "默认配置";
  // Taken before the save, so that a value changed by it would show up in the comparison further
  // down.
  const std::string commentBefore = store.EffectiveValue("默认配置", "发布单选框组").Value();

  ASSERT_TRUE(SaveConfigurationValues(store, "默认配置", sources));
  // Reads from the store on each call, so every check sees what was saved and not a copy held in
  // memory.
  auto value = [&](const char* c) { return store.EffectiveValue("默认配置", c).Value(); };
  EXPECT_EQ(value("标题列表框"), WriteTitleListValue(titles, ""));
  EXPECT_EQ(value("内容编辑框"),
            WriteContentValue(content.library.Items(), 1, ContentChoiceMode::k全部随机));
  EXPECT_EQ(ReadIntervalValue(value("发布间隔编辑框组")).to, "9");
  EXPECT_EQ(ReadLabelsValue(value("附加标签")).at(0).second, "电话=1");
  EXPECT_EQ(ReadGeneratorValue(value("标题设置选项卡")).words.at(2), "c");
  // The text was set with a line end and comes back with exactly one: the end is trimmed on
  // reading and one CRLF added, so repeated saves do not pile up blank lines.
  EXPECT_EQ(ReadSourcesValue(value("段落设置选项卡")).sentences->text, "句子。\r\n");
  // Of "seller,pw" the account is what the login reader gives back.
  EXPECT_EQ(ReadLoginAccount(value("登录面板参数")), "seller");
  EXPECT_EQ(store.ReadComponentValue("默认配置", "优化排名选项卡")->组件对应值, "");
  // No library given for the publish types: what the configuration had is kept.
  EXPECT_EQ(value("发布单选框组"), commentBefore);

  // Save as: a new current configuration; the same name again is refused, nothing written.
  DbResult<int> second = SaveConfigurationValuesAs(store, "第二", sources);
  // The id is read through *second below, which needs a successful result.
  ASSERT_TRUE(second.HasValue());
  EXPECT_EQ(store.CurrentConfigId().Value(), *second);
  EXPECT_EQ(store.EffectiveValue("第二", "标题列表框").Value(), WriteTitleListValue(titles, ""));
  EXPECT_TRUE(SaveConfigurationValuesAs(store, "第二", sources).IsFailed());
  // The two are 默认配置 and 第二: the refused call added no third and, as the next line checks, left
  // the current one as it was.
  EXPECT_EQ(store.ListConfigs()->size(), 2u);
  EXPECT_EQ(store.CurrentConfigId().Value(), *second);
}

}  // namespace
}  // namespace orvanta

// The component templates shipped in data/dat.sql read back through the program's readers.
#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <pugixml.hpp>

#include "config/ComponentValues.h"
#include "config/ConfigStore.h"
#include "config/ValueText.h"
#include "content/LabelList.h"
#include "content/Placeholders.h"
#include "content/TextPool.h"
#include "platform/Endpoints.h"
#include "platform/TextUtil.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

class TemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing::BuildDemoDatabase(dir_.Path())); }
  // An empty configuration name makes EffectiveValue fall back to the component's template, so
  // these tests see the shipped template and not a stored value.
  ValueTextReader Read(const char* component) {
    return ValueTextReader(store_.EffectiveValue("", component).Value());
  }
  testing::TempDir dir_;
  ConfigStore store_{dir_.Path()};
};

TEST_F(TemplatesTest, EveryTemplateIsInItsStoredForm) {
  for (const ComponentRow& c : store_.ReadComponents().Value()) {
    SCOPED_TRACE(c.组件名称);
    const std::string& t = c.组件模板;
    // The one component shipped without a template. It has to be skipped because an empty text
    // does not parse.
    if (c.组件名称 == "优化排名选项卡") {
      EXPECT_EQ(t, "");
      continue;
    }
    EXPECT_TRUE(ValueTextReader(t).IsParsed());
    // Parsing alone is not enough: the reader ignores what follows the first top-level element, so
    // text or a line break after "</data>" would go unnoticed.
    EXPECT_TRUE(t.ends_with("</data>"));
    // Every line break is CR LF.
    for (size_t i = 0; i < t.size(); ++i) {
      // The two checks look in opposite directions, so a pair passes both while either character
      // alone fails one. The index tests come first to keep the neighbour inside the text.
      if (t[i] == '\n') {
        ASSERT_TRUE(i > 0 && t[i - 1] == '\r') << "bare LF at " << i;
      }
      if (t[i] == '\r') {
        ASSERT_TRUE(i + 1 < t.size() && t[i + 1] == '\n') << "bare CR at " << i;
      }
    }
  }
}

TEST_F(TemplatesTest, TitlesIntervalAndGenerator) {
  ValueTextReader titles = Read("标题列表框");
  // In these paths "@n" is the nth child counted from 1, so "@1/" is the root element and "@1/@2"
  // its second row.
  int rows = titles.ChildCount("@1/");
  EXPECT_GE(rows, 3);
  for (int i = 1; i <= rows; ++i) {
    std::string row = "@1/@" + std::to_string(i);
    EXPECT_FALSE(titles.Text(row + "/biaoti").empty());
    // Compares names, number and order at once, so a missing, extra or swapped field in any row
    // fails.
    EXPECT_EQ(titles.ChildNames(row), (std::vector<std::string>{"biaoti", "type", "zhuangtai"}));
  }

  ValueTextReader interval = Read("发布间隔编辑框组");
  ASSERT_EQ(interval.ChildCount("@1/"), 2);
  EXPECT_EQ(interval.Attribute("@1/@1", "name"), "发布间隔起始_编辑框");
  EXPECT_EQ(interval.Attribute("@1/@2", "name"), "发布间隔结束_编辑框");
  // The boxes correct a start below 20 and an end below 30 as soon as they are touched: the
  // sample must not hold values that change under the seller's hands.
  EXPECT_GE(ToIntOrZero(interval.Attribute("@1/@1", "value")), 20);
  EXPECT_GE(ToIntOrZero(interval.Attribute("@1/@2", "value")), 30);

  ValueTextReader generator = Read("标题设置选项卡");
  EXPECT_EQ(generator.Attribute("@1/", "format"), "从【字符1】火车站到【字符2】【字符3】");
  // One word list for each numbered placeholder in the pattern above: 字符1, 字符2 and 字符3.
  ASSERT_EQ(generator.ChildCount("@1/"), 3);
  // A list is stored as one entry per line with the breaks between entries, so four cities have
  // three breaks and none at the end.
  EXPECT_EQ(UnescapeMarkup(generator.Text("@1/@1")), "北京\r\n上海\r\n天津\r\n厦门");
  EXPECT_EQ(UnescapeMarkup(generator.Text("@1/@2")), "麦当劳\r\n肯德基\r\n家乐福");
  EXPECT_EQ(SplitText(UnescapeMarkup(generator.Text("@1/@3")), "\r\n").size(), 7u);
}

TEST_F(TemplatesTest, DescriptionsUseEveryPlaceholderAndTheShippedLabels) {
  ValueTextReader labels = Read("附加标签");
  ASSERT_EQ(labels.ChildCount("@1/"), 2);
  std::vector<std::string> labelNames;
  for (int i = 1; i <= 2; ++i) {
    std::string path = "@1/@" + std::to_string(i);
    // This attribute is the name by which a description refers to the label, so it is kept for the
    // placeholder check below.
    labelNames.push_back(labels.Attribute(path, "bz"));
    EXPECT_FALSE(UnescapeMarkup(labels.Text(path)).empty());
  }

  ValueTextReader content = Read("内容编辑框");
  EXPECT_EQ(content.Attribute("@1/", "select"), "1");
  EXPECT_EQ(content.Attribute("@1/", "contype"), "1");
  ASSERT_EQ(content.ChildCount("@1/"), 2);
  EXPECT_EQ(content.Attribute("@1/@1", "model"), "html");
  EXPECT_EQ(content.Attribute("@1/@2", "model"), "text");
  // Text returns the stored form with its escapes, in which "<p" is written "%3Cp" and "&nbsp;" is
  // "&amp;nbsp;"; both searches below need the unescaped text.
  std::string html = UnescapeMarkup(content.Text("@1/@1"));
  EXPECT_NE(html.find("<p"), std::string::npos);
  EXPECT_NE(html.find("&nbsp;"), std::string::npos);
  std::string text = UnescapeMarkup(content.Text("@1/@2"));
  // The second description is plain text, so after unescaping it must hold no markup at all.
  EXPECT_EQ(text.find('<'), std::string::npos);
  for (const std::string& description : {html, text}) {
    for (const char* placeholder :
         {"【随机句子】", "【随机段落】", "【插入标题】", "【随机标题】"}) {
      EXPECT_NE(description.find(placeholder), std::string::npos) << placeholder;
    }
    for (const std::string& name : labelNames) {
      // A label is called as 【附加标签,name】, so renaming a shipped label without changing both
      // descriptions breaks this.
      EXPECT_NE(description.find("【附加标签," + name + "】"), std::string::npos) << name;
    }
  }
}

// The sample is published as it stands by a seller who has not edited it yet: its descriptions,
// expanded as a publication expands them (pools and labels read as a load reads them), must
// read cleanly, and no text may advertise anybody's contact details.
TEST_F(TemplatesTest, SampleTextsPublishCleanlyAndNameNoStranger) {
  SourcesValue sources = ReadSourcesValue(store_.EffectiveValue("", "段落设置选项卡").Value());
  // Both parts are optional in the value and are dereferenced below, so the test has to stop here
  // if one is absent.
  ASSERT_TRUE(sources.sentences && sources.paragraphs);
  TextPool sentences(TextPool::Kind::kSentences);
  TextPool paragraphs(TextPool::Kind::kParagraphs);
  sentences.SetText(sources.sentences->text);
  paragraphs.SetText(sources.paragraphs->text);
  LabelList labels;
  std::vector<std::string> texts{sources.sentences->text, sources.paragraphs->text};
  for (const auto& [name, text] : ReadLabelsValue(store_.EffectiveValue("", "附加标签").Value())) {
    // A result of zero or less means the label was not added, and its placeholder could then not
    // be filled.
    ASSERT_GT(labels.AddLabel(name, text), 0) << name;
    texts.push_back(text);
  }
  const ExpansionSources src{sentences, paragraphs, labels, nullptr};
  ContentValue content = ReadContentValue(store_.EffectiveValue("", "内容编辑框").Value());
  ASSERT_EQ(content.entries.size(), 2u);
  for (const ContentValue::Entry& entry : content.entries) {
    texts.push_back(entry.text);
    // Enough draws to meet every sentence and paragraph in every place many times over.
    for (int i = 0; i < 300; ++i) {
      // Each call may draw different sentences and paragraphs, so one clean result proves little
      // and the expansion is repeated.
      const std::string offer = ExpandPlaceholders(entry.text, src);
      // A doubled full stop appears when a drawn text keeps its own "。" and the description puts
      // another one after the placeholder.
      ASSERT_EQ(offer.find("。。"), std::string::npos) << entry.name << ":\n" << offer;
      // An opening bracket left in the result means a placeholder was not replaced, or a drawn
      // text brought in one of its own.
      ASSERT_EQ(offer.find("【"), std::string::npos) << entry.name << ":\n" << offer;
    }
  }

  ValueTextReader titles = Read("标题列表框");
  for (int i = 1, n = titles.ChildCount("@1/"); i <= n; ++i) {
    texts.push_back(UnescapeMarkup(titles.Text("@1/@" + std::to_string(i) + "/biaoti")));
  }
  GeneratorValue generator =
      ReadGeneratorValue(store_.EffectiveValue("", "标题设置选项卡").Value());
  // The pattern and its word lists are only scanned for contact details; they are not part of the
  // expansion above.
  texts.push_back(generator.pattern);
  for (const std::string& words : generator.words) texts.push_back(words);

  // Phone, fax and QQ numbers: five or more digits, possibly broken up by blanks, dashes or
  // brackets ("0571-8888 8888", "(0571)88888888", "QQ 12345"); model numbers such as "304" or
  // "E27" stay below that. Markup (a colour "#006400") is not text a buyer reads.
  const boost::regex number(R"re(\d(?:[\s\-()（）]*\d){4,})re");
  // A tag becomes a blank, which the number pattern accepts between digits, so a number split by
  // markup is still caught: "05<b>71</b>8" turns into "05 71 8", five digits.
  const boost::regex markup("<[^>]*>");
  for (const std::string& text : texts) {
    EXPECT_FALSE(boost::regex_search(boost::regex_replace(text, markup, " "), number)) << text;
    for (const char* contact : {"电话", "手机", "QQ", "微信", "联系人", "经理"}) {
      // Searches the text with its markup still in place, so a contact word inside a tag counts
      // too.
      EXPECT_EQ(text.find(contact), std::string::npos) << contact << " in " << text;
    }
  }
}

TEST_F(TemplatesTest, SourcesImagesPublishTypesAndLogin) {
  ValueTextReader sources = Read("段落设置选项卡");
  ASSERT_EQ(sources.ChildCount("@1/"), 2);
  EXPECT_EQ(sources.Attribute("@1/@1", "name"), "tab4_1");
  EXPECT_EQ(sources.Attribute("@1/@1", "checked"), "true");
  EXPECT_EQ(sources.Attribute("@1/@1", "split"), "。");
  // Split by the same mark that the "split" attribute names, so the sample's sentences and its
  // declared separator have to agree.
  EXPECT_GE(SplitText(UnescapeMarkup(sources.Text("@1/@1")), "。").size(), 5u);
  EXPECT_EQ(sources.Attribute("@1/@2", "name"), "tab4_2");
  // Paragraphs are set apart by an empty line, hence two line breaks; a single one stays inside a
  // paragraph.
  EXPECT_GE(SplitText(UnescapeMarkup(sources.Text("@1/@2")), "\r\n\r\n").size(), 3u);

  ValueTextReader images = Read("图片设置选项卡");
  ASSERT_EQ(images.ChildCount("@1/"), 1);
  EXPECT_EQ(ToIntOrZero(images.Attribute("@1/@1", "maxpic")), 3);
  ASSERT_EQ(images.ChildCount("@1/@1"), 1);
  EXPECT_EQ(images.Attribute("@1/@1/@1", "checked"), "true");
  // The path goes down through the tab and its only group to the images. At least three are needed
  // for the sample to fill the maximum of 3 read above.
  EXPECT_GE(images.ChildCount("@1/@1/@1"), 3);
  EXPECT_TRUE(UnescapeMarkup(images.Text("@1/@1/@1/@1")).starts_with("http://"));

  ValueTextReader types = Read("发布单选框组");
  ASSERT_EQ(types.ChildCount("@1/"), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(types.Attribute("@1/@" + std::to_string(i), "name"),
              "fabuleixing" + std::to_string(i));
  }
  // Built from the default endpoints, so the template and the program must name the same host;
  // changing one without the other fails here.
  const std::string form =
      "http://" + Endpoints{}.MarketplaceOfferHost + "/offer/post/fill_product_info.htm";
  EXPECT_EQ(types.Attribute("@1/@1", "checked"), "true");
  EXPECT_EQ(types.Attribute("@1/@1", "disabled"), "false");
  // Attribute decodes entities but leaves percent escapes alone, so the address has to be
  // unescaped before it is compared.
  EXPECT_EQ(UnescapeMarkup(types.Attribute("@1/@1", "posturl")), form);
  EXPECT_EQ(UnescapeMarkup(types.Attribute("@1/@1", "weburl")), form);
  EXPECT_FALSE(types.Attribute("@1/@1", "postOK").empty());
  EXPECT_FALSE(types.Attribute("@1/@1", "title").empty());

  ValueTextReader login = Read("登录面板参数");
  EXPECT_TRUE(login.Find("@1/username"));
  // Attribute also answers "" for an element that is not there, so the empty password below means
  // something only once the element is known to exist.
  EXPECT_TRUE(login.Find("@1/password"));
  EXPECT_EQ(login.Attribute("@1/password", "value"), "");

  // The parameter page's value is read by a strict XML parser.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(store_.EffectiveValue("", "参数设置选项卡").Value().c_str()));
  // In pugixml, asking an absent node for a child gives another empty node, so this chain is valid
  // even when "data" is not found.
  EXPECT_TRUE(doc.child("data").child("tab"));
}

}  // namespace
}  // namespace orvanta

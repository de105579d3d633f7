/*
 * Exercises XmlDoc, a handle to a document that is queried and edited through path strings or
 * XmlNode handles, and its loading, saving and copying. The fixture loads one sample with repeated
 * element names before each test, so first-match lookups and child counts have exact answers; the
 * other tests build their own documents. Failures are expected as empty nodes, empty strings, zero
 * counts or false. Many tests edit step by step, so later expectations depend on the edits above
 * them.
 */
#include <gtest/gtest.h>

#include "platform/Encoding.h"
#include "platform/XmlDoc.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

// The order and the repeats matter: b occurs inside a before it occurs under root, and data occurs
// once with text and once without. An element added under root changes the count of five that the
// tests expect.
const char* const kSample =
    R"(<?xml version="1.0" encoding="gbk" ?>
<root>
  <data id="d1" name="first">hello</data>
  <a><b x="1" y="2" z="3">in a</b></a>
  <b>outside</b>
  <list><item/><item>two</item><!-- note --></list>
  <data id="d2"/>
</root>)";

class XmlDocTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(doc.LoadXml(kSample)); }
  XmlDoc doc;
};

TEST_F(XmlDocTest, PathsFindTheFirstMatchingNode) {
  XmlNode node = doc.SelectNode("data");
  ASSERT_FALSE(node.Empty());
  for (const char* path : {"data/", "//data", "root/data", "root/data/"}) {
    EXPECT_EQ(doc.SelectNode(path).Raw(), node.Raw()) << path;
  }
  EXPECT_EQ(doc.GetAttribute("data", "id"), "d1");
  EXPECT_EQ(doc.GetNodeText("a/b"), "in a");
  EXPECT_EQ(doc.GetNodeText("b"), "in a");  // the first b anywhere
  // One trailing slash is tolerated above, but a lone slash, a double one at the end or a
  // malformed expression selects nothing. Queries then give their empty value, and AddNode has no
  // parent to attach to.
  for (const char* path : {"missing", "", "/", "data[", "a//", "((("}) {
    EXPECT_TRUE(doc.SelectNode(path).Empty()) << path;
    EXPECT_EQ(doc.GetNodeText(path), "") << path;
    EXPECT_EQ(doc.ChildCount(path), 0) << path;
    EXPECT_FALSE(doc.AddNode(path, "x")) << path;
  }
}

TEST_F(XmlDocTest, ReadsAttributesByNameOrOrdinal) {
  EXPECT_EQ(doc.GetAttribute("a/b", "y"), "2");
  // Ordinals count from 1 in document order. With three attributes, @0 and @4 fall outside and
  // read as empty, just like an unknown name.
  EXPECT_EQ(doc.GetAttribute("a/b", "@1"), "1");
  EXPECT_EQ(doc.GetAttribute("a/b", "@3"), "3");
  EXPECT_EQ(doc.GetAttribute("a/b", "@0"), "");
  EXPECT_EQ(doc.GetAttribute("a/b", "@4"), "");
  EXPECT_EQ(doc.GetAttribute("a/b", "missing"), "");
  EXPECT_EQ(doc.AttributeCount("a/b"), 3);

  std::vector<std::string> names = {"untouched"}, values;
  // The node is chosen by path here and by handle in the second call, where the path is empty. A
  // null list is skipped and the count is still returned; a list that is passed loses its former
  // contents, as "untouched" does below.
  EXPECT_EQ(doc.ListAttributes("a/b", {}, nullptr, &values), 3);
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(names, std::vector<std::string>{"untouched"});
  EXPECT_EQ(doc.ListAttributes("", doc.SelectNode("data"), &names, nullptr), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(doc.GetNodeAttribute(doc.SelectNode("data"), "name"), "first");
}

TEST_F(XmlDocTest, CountsAndNamesChildNodes) {
  EXPECT_EQ(doc.ChildCount("data"), 1);  // its text node
  EXPECT_EQ(doc.ChildCount("root"), 5);  // whitespace between elements is not a node
  std::vector<std::string> names;
  EXPECT_EQ(doc.ListChildNames("list", names), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"item", "item", "#comment"}));
  EXPECT_EQ(doc.ListChildNames("data", names), 1);
  EXPECT_EQ(names, std::vector<std::string>{"#text"});
  EXPECT_EQ(doc.GetNodeText("list"), "");  // first child is an element
  EXPECT_EQ(doc.GetNodeText("item"), "");  // no child at all
  // XPath positions count from 1, so [2] is the item that has text.
  EXPECT_EQ(doc.GetNodeTextOf(doc.SelectNode("list/item[2]")), "two");
  EXPECT_EQ(doc.RootName(), "root");
  EXPECT_EQ(doc.RootNode().Name(), "root");
  EXPECT_EQ(doc.ParentNode("b").Name(), "a");
  EXPECT_EQ(doc.ParentNameOf(doc.SelectNode("item")), "list");
  EXPECT_EQ(doc.ParentNameOf(doc.RootNode()), "#document");
  // Texts are joined in document order with nothing between them, and the comment adds nothing:
  // "hello", "in a", "outside", "two".
  EXPECT_EQ(doc.DocumentText(), "helloin aoutsidetwo");
}

TEST_F(XmlDocTest, ChangesNodesAndAttributes) {
  EXPECT_TRUE(doc.SetNodeText("data", "changed"));
  EXPECT_EQ(doc.GetNodeText("data"), "changed");
  EXPECT_FALSE(doc.SetNodeText("item", "x"));  // no text node to write

  // SetAttribute changes an existing attribute and never creates one; the failed call must leave
  // no trace.
  EXPECT_TRUE(doc.SetAttribute("data", "name", "new"));
  EXPECT_FALSE(doc.SetAttribute("data", "absent", "v"));
  EXPECT_EQ(doc.GetAttribute("data", "absent"), "");

  // AddAttribute returns true when the attribute is new. On a replacement it stores the value but
  // returns false, and an invalid name gives false too, so false alone does not tell whether
  // anything was written.
  EXPECT_TRUE(doc.AddAttribute("data", "extra", "1"));
  EXPECT_FALSE(doc.AddAttribute("data", "extra", "2"));  // replaced
  EXPECT_EQ(doc.GetAttribute("data", "extra"), "2");
  EXPECT_FALSE(doc.AddAttribute("data", "bad name", "v"));

  EXPECT_TRUE(doc.RenameAttribute("data", "extra", "renamed"));
  EXPECT_EQ(doc.GetAttribute("data", "renamed"), "2");
  EXPECT_EQ(doc.GetAttribute("data", "extra"), "");
  EXPECT_FALSE(doc.RenameAttribute("data", "extra", "again"));

  EXPECT_TRUE(doc.RemoveAttribute("data", "renamed"));
  // Removing an attribute that is not there still succeeds; the failure below comes from a path
  // that finds no node.
  EXPECT_TRUE(doc.RemoveAttribute("data", "never-there"));
  EXPECT_FALSE(doc.RemoveAttribute("missing", "id"));
  EXPECT_EQ(doc.AttributeCount("data"), 2);

  EXPECT_TRUE(doc.AddNode("list", "plain", "text"));
  // The last argument stores the text as a CDATA section, so markup and "&amp;" read back exactly
  // as passed, without being parsed or unescaped.
  EXPECT_TRUE(doc.AddNode("list", "raw", "<b>&amp;</b>", true));
  EXPECT_TRUE(doc.AddNode("list", "empty"));
  EXPECT_EQ(doc.GetNodeText("list/plain"), "text");
  EXPECT_EQ(doc.GetNodeText("list/raw"), "<b>&amp;</b>");
  EXPECT_NE(doc.DocumentXml().find("<raw><![CDATA[<b>&amp;</b>]]></raw>"), std::string::npos);
  EXPECT_EQ(doc.ChildCount("list/empty"), 0);
  EXPECT_FALSE(doc.AddNode("list", "<evil/>"));

  EXPECT_TRUE(doc.RemoveNode("list/plain"));
  EXPECT_FALSE(doc.RemoveNode("list/plain"));
}

TEST_F(XmlDocTest, RenameNodeKeepsTextAttributesAndChildren) {
  EXPECT_TRUE(doc.RenameNode("a", "renamed"));
  EXPECT_TRUE(doc.SelectNode("a").Empty());
  EXPECT_EQ(doc.GetAttribute("renamed/b", "x"), "1");
  EXPECT_TRUE(doc.RenameNode("data", "b"));  // attributes stay on this node, not the first b
  // The renamed element stands before the older b elements, so root/b finds it first.
  EXPECT_EQ(doc.GetAttribute("root/b", "id"), "d1");
  EXPECT_EQ(doc.GetNodeText("root/b"), "hello");
  EXPECT_FALSE(doc.RenameNode("item", "two words"));
}

TEST_F(XmlDocTest, CloneAndReplaceNodes) {
  XmlNode clone = doc.CloneNode(doc.SelectNode("a/b"));
  EXPECT_EQ(doc.GetNodeAttribute(clone, "z"), "3");
  EXPECT_EQ(doc.GetNodeTextOf(clone), "");  // shallow: no children
  // ReplaceNode returns the node it took out, which stays readable outside the tree. The clone
  // fills its place, so root keeps five children.
  XmlNode taken = doc.ReplaceNode(doc.SelectNode("data"), clone);
  EXPECT_EQ(taken.Name(), "data");
  EXPECT_EQ(doc.GetNodeTextOf(taken), "hello");
  EXPECT_EQ(doc.GetAttribute("data", "id"), "d2");  // the first data is gone
  EXPECT_EQ(doc.ChildCount("root"), 5);

  // A node of the same document moves.
  XmlNode moved = doc.ReplaceNode(doc.SelectNode("list/item"), doc.SelectNode("root/b[2]"));
  // The clone is now root's first b, which makes root/b[2] the "outside" element. Moving it under
  // list takes one child from root, five to four.
  EXPECT_EQ(moved.Name(), "item");
  EXPECT_EQ(doc.GetNodeText("list/b"), "outside");
  EXPECT_EQ(doc.ChildCount("root"), 4);
  // A node cannot take the place of its own descendant.
  EXPECT_TRUE(doc.ReplaceNode(doc.SelectNode("list/item"), doc.SelectNode("list")).Empty());
  EXPECT_TRUE(doc.ReplaceNode(XmlNode(), clone).Empty());
}

TEST(XmlDoc, CreateDocumentSetsTheRootName) {
  XmlDoc doc;
  ASSERT_TRUE(doc.CreateDocument("配置"));
  EXPECT_EQ(doc.RootName(), "配置");
  EXPECT_EQ(doc.ChildCount("配置"), 0);
  // The returned text is UTF-8 although the declaration names gbk; ExportsToFiles checks that the
  // bytes become GBK in the saved file.
  EXPECT_EQ(doc.DocumentXml(), "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<配置/>");
  // This name would close the root tag early. The refused call also drops the document made
  // before, so the root name reads as empty.
  EXPECT_FALSE(doc.CreateDocument("a><b"));
  EXPECT_EQ(doc.RootName(), "");
}

TEST(XmlDoc, CopiesShareOneDocument) {
  XmlDoc first;
  ASSERT_TRUE(first.LoadXml("<r><v>1</v></r>"));
  // Copying the handle does not copy the document: an edit or a load through one handle shows in
  // the other.
  XmlDoc second = first;
  XmlNode held = first.SelectNode("v");
  EXPECT_TRUE(second.SetNodeText("v", "2"));
  EXPECT_EQ(first.GetNodeText("v"), "2");
  ASSERT_TRUE(second.LoadXml("<other/>"));
  EXPECT_EQ(first.RootName(), "other");
  EXPECT_EQ(first.GetNodeTextOf(held), "2");  // a node keeps its old document alive
  // Release detaches this handle alone. The next load into first therefore makes a separate
  // document, where a load before the release replaced the shared one.
  first.Release();
  EXPECT_EQ(first.RootName(), "");
  EXPECT_EQ(second.RootName(), "other");
  EXPECT_TRUE(first.LoadXml("<again/>"));
  EXPECT_EQ(second.RootName(), "other");
}

TEST(XmlDoc, AcceptsGbkTextWithItsDeclaration) {
  const std::string utf8 =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><data a=\"中文\">文本</data>";
  // Both byte forms carry the gb2312 declaration. The second shows that text which is valid UTF-8
  // is read as such in spite of it.
  for (const std::string& text : {Utf8ToGbk(utf8), utf8}) {
    XmlDoc doc;
    ASSERT_TRUE(doc.LoadXml(text));
    EXPECT_EQ(doc.GetAttribute("data", "a"), "中文");
    EXPECT_EQ(doc.GetNodeText("data/"), "文本");
  }
  XmlDoc undeclared;  // text that is not UTF-8 is read as GBK even without a declaration
  ASSERT_TRUE(undeclared.LoadXml(Utf8ToGbk("<data>文本</data>")));
  EXPECT_EQ(undeclared.GetNodeText("data"), "文本");
}

TEST(XmlDoc, ExportsToFiles) {
  testing::TempDir dir;
  XmlDoc doc;
  ASSERT_TRUE(doc.LoadXml("<?xml version=\"1.0\" encoding=\"gbk\"?><d>价格</d>"));
  std::string message;
  // Without a path, the export goes back to where the document was loaded from. This one came from
  // a string, so there is no such place.
  EXPECT_FALSE(doc.导出到文件("", &message));
  EXPECT_EQ(message, "导出到文件() 命令需要提供在保存的文件位置");
  EXPECT_EQ(doc.DocumentUrl(), "");

  const std::string path = dir.File("out.xml");
  ASSERT_TRUE(doc.导出到文件(path));
  EXPECT_NE(testing::ReadFileBytes(path).find(Utf8ToGbk("<d>价格</d>")), std::string::npos);

  XmlDoc loaded;
  ASSERT_TRUE(loaded.LoadFile(path));
  EXPECT_EQ(loaded.DocumentUrl(), path);
  EXPECT_EQ(loaded.GetNodeText("d"), "价格");
  // Texts and attribute values keep their CR LF line breaks through a save and a load.
  ASSERT_TRUE(loaded.SetNodeText("d", "新\r\n行"));
  // Under XML's own rules a reader turns a plain CR LF into LF, and a plain line break in an
  // attribute into a blank. Writer and reader must both avoid that for these values to survive.
  ASSERT_TRUE(loaded.AddAttribute("d", "v", "a\r\nb"));
  ASSERT_TRUE(loaded.导出到文件());  // back to where it came from
  XmlDoc reread;
  ASSERT_TRUE(reread.LoadFile(path));
  EXPECT_EQ(reread.GetNodeText("d"), "新\r\n行");
  EXPECT_EQ(reread.GetAttribute("d", "v"), "a\r\nb");

  // The export does not create missing directories. The failed load below also empties reread,
  // which held a document until then.
  EXPECT_FALSE(doc.导出到文件(dir.File("no/such/dir/x.xml")));
  EXPECT_FALSE(reread.LoadFile(dir.File("missing.xml")));
  EXPECT_EQ(reread.RootName(), "");
}

TEST(XmlDoc, BadInputGivesAnEmptyDocument) {
  XmlDoc doc;
  // The explicit length keeps the NUL inside the string: 3 + 1 + 4 = 8 bytes. Built from the bare
  // literal, it would end after "<a>".
  for (std::string text : {std::string("<a><b></a>"), std::string(""), std::string("plain"),
                           std::string("<a>\0</a>", 8), std::string("<?xml version=\"1.0\"?>"),
                           std::string("\xff\xfe<\x00a\x00/\x00>\x00", 10)}) {
    EXPECT_FALSE(doc.LoadXml(text)) << text;
    EXPECT_EQ(doc.RootName(), "");
    EXPECT_EQ(doc.GetNodeText("a"), "");
    EXPECT_EQ(doc.DocumentXml(), "");
  }
  // Entities are never resolved: no file is read, no expansion can blow up.
  ASSERT_TRUE(doc.LoadXml("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"));
  EXPECT_EQ(doc.GetNodeText("a"), "&e;");
}

TEST(XmlDoc, HugeTextsAreBounded) {
  XmlDoc doc;
  std::string deep;
  // Code that recursed once per level could run out of stack here, whether it parses, collects
  // text, writes or frees the tree.
  for (int i = 0; i < 200000; ++i) deep += "<n>";
  deep += "x";
  for (int i = 0; i < 200000; ++i) deep += "</n>";
  ASSERT_TRUE(doc.LoadXml(deep));
  EXPECT_EQ(doc.ChildCount("n"), 1);
  EXPECT_EQ(doc.DocumentText(), "x");
  // Equal size means that writing adds no declaration, indentation or line breaks: 200000 * 7 + 1
  // = 1400001 bytes.
  EXPECT_EQ(doc.DocumentXml().size(), deep.size());

  // 65u << 20 is 65 MiB of text in a single element, so size and not depth is what gets refused.
  // The failed load also drops the deep document.
  std::string tooBig = "<a>" + std::string(65u << 20, 'x') + "</a>";
  EXPECT_FALSE(doc.LoadXml(tooBig));
  EXPECT_EQ(doc.RootName(), "");
}

}  // namespace
}  // namespace orvanta

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "support/TempDir.h"
#include "titles/TitleImport.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

std::vector<std::string> Titles(const TitleList& list) {
  std::vector<std::string> out;
  for (const auto& r : list.Rows()) out.push_back(r.title);
  return out;
}

struct FileCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> titles;
};

TEST(TitleImportTest, FilesOfEveryShapeGiveTheirNonEmptyLines) {
  const std::string gbk = Utf8ToGbk("北京到上海\r\n深圳\r\n");
  ASSERT_FALSE(IsValidUtf8(gbk));
  const std::vector<FileCase> cases = {
      {"utf8 crlf, empty line, final break", "标题一\r\n\r\n标题二\r\n", {"标题一", "标题二"}},
      {"utf8 with bom", "\xEF\xBB\xBF标题一\r\n标题二", {"标题一", "标题二"}},
      {"gbk", gbk, {"北京到上海", "深圳"}},
      {"gbk behind a utf8 bom", "\xEF\xBB\xBF" + gbk, {"北京到上海", "深圳"}},
      {"lf only", "a\nb\n\nc", {"a", "b", "c"}},
      {"mixed breaks", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"line of blanks kept", "a\r\n   \r\nb", {"a", "   ", "b"}},
      {"lone cr stays in the title", "a\rb\r\n", {"a\rb"}},
      {"odd characters", "\"q\" <t> & %3D\tx 😀\n", {"\"q\" <t> & %3D\tx 😀"}},
      {"empty file", "", {}},
      {"only breaks", "\r\n\n\r\n", {}},
  };
  testing::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TitleList list;
    list.AppendTitle("旧");
    auto r = ImportTitleFile(dir.Write("t.txt", c.bytes), list);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.added, c.titles.size());
    std::vector<std::string> want{"旧"};
    want.insert(want.end(), c.titles.begin(), c.titles.end());
    EXPECT_EQ(Titles(list), want);
    auto rows = list.Rows();
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].number, static_cast<long>(i + 1));
  }
}

TEST(TitleImportTest, BadFilesAreRefusedAndChangeNothing) {
  testing::TempDir dir;
  std::string binary("ab\0cd\r\n", 7);
  struct Bad {
    const char* name;
    std::string path;
  } bad[] = {
      {"binary", dir.Write("bin.dat", binary)},
      {"missing", dir.File("missing.txt")},
      {"a folder", dir.Path()},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    TitleList list;
    list.AppendTitle("旧");
    auto r = ImportTitleFile(b.path, list);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(Titles(list), std::vector<std::string>{"旧"});
  }
}

TEST(TitleImportTest, OversizedFileIsRefusedWithoutReadingIt) {
  testing::TempDir dir;
  std::string path = dir.Write("big.txt", "x");
  // A sparse file past the cap: refusing it must not allocate its size.
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kMaxTitleFileBytes + 1)), 0);
  TitleList list;
  auto r = ImportTitleFile(path, list);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("太大"), std::string::npos);
  EXPECT_EQ(list.RowCount(), 0u);
}

TEST(TitleImportTest, SplitRules) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(SplitTitleLines(""), V{});
  EXPECT_EQ(SplitTitleLines("a\r\n\r\nb\r\n"), (V{"a", "", "b"}));
  EXPECT_EQ(SplitTitleLines("a\n"), (V{"a"}));
  EXPECT_EQ(SplitTitleLines("\n"), (V{""}));
}

}  // namespace
}  // namespace orvanta

/*
 * Writes files of known bytes to a temporary folder, imports them and compares the resulting list.
 * Most lists start with one row, which shows that a good file is appended behind existing titles
 * and that a refused file leaves them alone. The expected texts are UTF-8 whatever the file's
 * encoding, and Utf16 makes the UTF-16 inputs from the same literals the results are compared
 * with.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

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

// Bytes of a UTF-8 text as UTF-16, with the byte order mark Notepad writes for "Unicode".
std::string Utf16(std::string_view utf8, bool bigEndian) {
  // The mark is written as raw bytes in the chosen order; the lambda below gives the code units
  // the same order.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&](uint32_t u) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length of the sequence. The input must be well-formed UTF-8, as the
    // bytes that follow are read without checks.
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte. For E6 A0 87 the length is 3 and the mask
    // 0x0F, which leaves 6; the two bytes after it add six bits each and give 0x6807.
    uint32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    if (cp >= 0x10000) {
      // Code points beyond 16 bits take two units. For 0x1F600 the remainder is 0xF600: its upper
      // bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
    i += len;
  }
  return out;
}

// The titles are those the file adds; the test puts the row that was there before in front of
// them.
struct FileCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> titles;
};

TEST(TitleImportTest, FilesOfEveryShapeGiveTheirTitles) {
  const std::string gbk = Utf8ToGbk("北京到上海\r\n深圳\r\n");
  // Guards the fixture: if these bytes were also valid UTF-8, the GBK cases would prove nothing
  // about that encoding.
  ASSERT_FALSE(IsValidUtf8(gbk));
  // Four lines but two titles, as the empty line and the line of blanks are dropped. The emoji
  // makes the UTF-16 cases contain a surrogate pair.
  const std::string windows = "北京 到上海\r\n\r\n  \t\r\n深圳😀\r\n";
  const std::vector<std::string> windowsTitles = {"北京 到上海", "深圳😀"};
  // In the lone surrogate case, substr(2) cuts off the second byte order mark, so the unit D800
  // stands between a and b and comes out as U+FFFD. The odd trailing byte in the case before it
  // adds nothing to the last title.
  const std::vector<FileCase> cases = {
      {"utf8 crlf, empty line, final break", "标题一\r\n\r\n标题二\r\n", {"标题一", "标题二"}},
      {"utf8 with bom", "\xEF\xBB\xBF标题一\r\n标题二", {"标题一", "标题二"}},
      {"gbk", gbk, {"北京到上海", "深圳"}},
      {"gbk behind a utf8 bom", "\xEF\xBB\xBF" + gbk, {"北京到上海", "深圳"}},
      {"gbk blank lines", Utf8ToGbk("甲\r\n\u3000 \t\r\n乙"), {"甲", "乙"}},
      {"utf-16 le (notepad unicode)", Utf16(windows, false), windowsTitles},
      {"utf-16 be", Utf16(windows, true), windowsTitles},
      {"utf-16 lf only", Utf16("a\nb", false), {"a", "b"}},
      {"utf-16 odd byte count", Utf16("甲\r\n乙", false) + "X", {"甲", "乙"}},
      {"utf-16 lone surrogate", Utf16("a", false) + std::string("\x00\xD8", 2) + Utf16("b", false).substr(2),
       {"a\xEF\xBF\xBD" "b"}},
      {"utf-16 bom only", "\xFF\xFE", {}},
      {"lf only", "a\nb\n\nc", {"a", "b", "c"}},
      {"mixed breaks", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"lines of blanks skipped", "a\r\n   \r\n\t\r\n\u3000\u3000\r\n \u3000\t\nb", {"a", "b"}},
      {"blanks around a title kept", " a\u3000\r\n", {" a\u3000"}},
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

// Decoding is done block by block; a line break in UTF-16 is two bytes that a block must not
// split, nor a surrogate pair.
TEST(TitleImportTest, LargeUtf16FilesCrossBlocksIntact) {
  std::string text;
  std::vector<std::string> want;
  for (int i = 0; text.size() < (size_t{9} << 20); ++i) {
    // The growing number changes the length of the lines, so breaks and pairs do not keep to one
    // fixed spacing through the file.
    want.push_back("标题😀" + std::to_string(i));
    text += want.back() + "\r\n";
  }
  testing::TempDir dir;
  for (bool bigEndian : {false, true}) {
    TitleList list;
    auto r = ImportTitleFile(dir.Write("big16.txt", Utf16(text, bigEndian)), list);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Titles(list), want);
  }
}

TEST(TitleImportTest, BadFilesAreRefusedAndChangeNothing) {
  testing::TempDir dir;
  // The length is given because the text holds a NUL, at which a plain literal would end.
  std::string binary("ab\0cd\r\n", 7);
  // UTF-32 starts like UTF-16 little endian, but each character then holds a NUL unit.
  std::string utf32("\xFF\xFE\0\0a\0\0\0", 8);
  struct Bad {
    const char* name;
    std::string path;
  } bad[] = {
      {"binary", dir.Write("bin.dat", binary)},
      {"utf-32", dir.Write("u32.txt", utf32)},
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
    // The file's name, not the folders it lies in: the status bar is short.
    EXPECT_EQ(r.error.find(dir.Path()), std::string::npos) << r.error;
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
  // Checks the reason as well, since a file that could not be read would also give ok == false.
  EXPECT_NE(r.error.find("太大"), std::string::npos);
  EXPECT_EQ(list.RowCount(), 0u);
}

TEST(TitleImportTest, SplitRules) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(SplitTitleLines(""), V{});
  EXPECT_EQ(SplitTitleLines("a\r\n\r\nb\r\n"), (V{"a", "", "b"}));
  EXPECT_EQ(SplitTitleLines("a\n"), (V{"a"}));
  // A lone break makes one empty line here, while the import of a file of breaks gives no titles:
  // splitting does not drop blank lines.
  EXPECT_EQ(SplitTitleLines("\n"), (V{""}));
}

}  // namespace
}  // namespace orvanta

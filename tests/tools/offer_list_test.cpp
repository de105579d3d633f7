/*
 * Exercises the in-memory offer list and its CSV export. The list tests append collected rows,
 * then address them by the keys from Keys(), because a row's position shifts when an earlier one
 * is removed while its key stays. The CSV test writes a list to a temporary file and parses the
 * bytes with ReadCsv, a reader separate from the writer, so quoting is checked by its meaning and
 * not by its exact form.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"
#include "tools/OfferCsv.h"
#include "tools/OfferList.h"

namespace orvanta {
namespace {

TEST(OfferListTest, IdsAreListedOnceAndKeysSurviveRemovals) {
  OfferList list;
  std::vector<OfferListChange> changes;
  ObserverHandle observer =
      list.AddObserver([&](const OfferListChange& c) { changes.push_back(c); });
  // Duplicates within one page and across pages; an empty ID (row without the pattern) once.
  EXPECT_EQ(list.AppendNew({{"1", "a", "d"}, {"1", "a2", "d"}, {"", "", ""}, {"2", "b", "d"}}), 3u);
  EXPECT_EQ(list.AppendNew({{"2", "b", "d"}, {"", "", ""}, {"3", "c", "d", "http://p/3.html"}}),
            1u);
  // One change per call, not per row: three rows and then one row give two changes.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1].kind, OfferListChange::kAppended);
  EXPECT_EQ(changes[1].count, 1u);
  std::vector<std::uint64_t> keys = list.Keys();
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(list.Row(keys[0])->title, "a");
  EXPECT_EQ(list.Row(keys[3])->address, "http://p/3.html");
  EXPECT_TRUE(list.IsOfferListed(""));

  // keys[1] belongs to the row with the empty ID. Once it is gone its key finds nothing, so a
  // second Remove and SetResult both return false.
  EXPECT_TRUE(list.Remove(keys[1]));
  EXPECT_FALSE(list.Remove(keys[1]));
  EXPECT_FALSE(list.IsOfferListed(""));
  EXPECT_FALSE(list.SetResult(keys[1], "x"));
  EXPECT_TRUE(list.SetResult(keys[3], "删除成功"));
  EXPECT_EQ(list.RowAt(2)->key, keys[3]);
  EXPECT_EQ(list.Row(keys[3])->result, "删除成功");
  // A removed ID may be collected again, under a new key.
  EXPECT_EQ(list.AppendNew({{"", "", ""}}), 1u);
  // Keys are not reused, so a key kept from before the removal cannot reach the new row.
  EXPECT_GT(list.Keys().back(), keys[3]);
}

TEST(OfferListTest, TicksAllInvertAndClear) {
  OfferList list;
  (void)list.AppendNew({{"1", "", ""}, {"2", "", ""}, {"3", "", ""}});
  auto keys = list.Keys();
  list.SetTicked(keys[1], true);
  // Only the second row is ticked here, so 010 becomes 101.
  list.InvertTicks();
  auto ticks = [&] {
    std::string s;
    for (const OfferRow& r : list.Rows()) s += r.ticked ? '1' : '0';
    return s;
  };
  EXPECT_EQ(ticks(), "101");
  list.TickAll();
  EXPECT_EQ(ticks(), "111");
  list.Clear();
  EXPECT_EQ(list.RowCount(), 0u);
  EXPECT_FALSE(list.IsOfferListed("1"));
}

// Reads RFC 4180 text back into records.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // Starting with one record of one empty field keeps back().back() valid from the first
  // character.
  std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote is one literal quote, and commas and line breaks are data.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        records.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        records.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().emplace_back();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      records.emplace_back(1);
      ++i;
    } else {
      records.back().back() += c;
    }
  }
  // The CRLF after the last row opens one more record, which is dropped if still empty.
  if (records.back() == std::vector<std::string>(1)) records.pop_back();
  return records;
}

TEST(OfferCsvTest, WrittenFileReadsBack) {
  OfferList list;
  (void)list.AppendNew({{"1", "环氧树脂胶, \"特价\"", "2026-12-13 18:40", "http://p/1.html"},
                        {"2", "两行\r\n标题", "", "http://p/2.html?a=1,b=2"},
                        {"3", "=HYPERLINK(\"x\")", "d", "http://p/3.html"},
                        {"4", "-5", "d"}});
  list.SetResult(list.Keys()[0], "删除失败：服务器返回500");
  testing::TempDir dir;
  const std::string path = dir.Path() + "/offers.csv";
  std::string error;
  ASSERT_TRUE(WriteOfferListCsv(path, list.Rows(), error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  // The file begins with the three-byte UTF-8 mark; left in, it would stick to the first heading.
  ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
  auto records = ReadCsv(text.substr(3));
  // Titles starting with = or - come back with a leading apostrophe, which keeps a spreadsheet
  // from reading them as formulas.
  const std::vector<std::vector<std::string>> want = {
      {"ID号", "标题", "更新日期", "信息网址", "处理结果"},
      {"1", "环氧树脂胶, \"特价\"", "2026-12-13 18:40", "http://p/1.html",
       "删除失败：服务器返回500"},
      {"2", "两行\r\n标题", "", "http://p/2.html?a=1,b=2", ""},
      {"3", "'=HYPERLINK(\"x\")", "d", "http://p/3.html", ""},
      {"4", "'-5", "d", "", ""},
  };
  EXPECT_EQ(records, want);

  EXPECT_FALSE(WriteOfferListCsv(dir.Path() + "/missing/dir/x.csv", list.Rows(), error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace orvanta

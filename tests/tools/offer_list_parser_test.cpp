/*
 * Checks how offers are read out of the HTML of an offer-management page. ParseOfferPage takes
 * decoded text and yields one ParsedOffer per recognised table row, with its ID, title, date and
 * page link; ParseOfferPageGbk decodes GBK first. OfferPageAddress then turns such a link into a
 * full http or https address, or into an empty string. Row() writes a page row and Offer() the
 * result expected from it, so the two must change together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "tools/OfferListParser.h"

namespace orvanta {
namespace {

// The parser knows an offer row by this opening, letter case aside; a tr with nothing but the
// align attribute is passed over.
constexpr const char* kRowOpen =
    "<tr onmouseover=\"this.className='on';\" onmouseout=\"this.className='';\" align=\"center\">";

std::string Row(const std::string& id, const std::string& title, const std::string& date) {
  return std::string(kRowOpen) + "\n<td><input type=\"checkbox\" name=\"itemid[]\" value=\"" + id +
         "\" /></td>\n<td><a href=\"/offer/detail.htm?offerId=" + id +
         "\" target=\"_blank\" class=\"t\">" + title + "</a></td>\n<td title=\"更新时间 " + date +
         "\">" + date + "</td>\n<td><a href=\"#\">查看</a></td>\n</tr>\n";
}

// What Row() gives back.
ParsedOffer Offer(const std::string& id, const std::string& title, const std::string& date) {
  return {id, title, date, "/offer/detail.htm?offerId=" + id};
}

struct PageCase {
  const char* name;
  std::string page;
  std::vector<ParsedOffer> want;
};

TEST(OfferListParserTest, PagesOfEveryShape) {
  // The date cell is known by its title attribute, but the date comes from its text, so x is not
  // returned. The link has no href, which leaves the page field empty.
  const std::string upper =
      "<TR ONMOUSEOVER=\"this.className='on';\" onmouseout=\"THIS.className='';\" "
      "ALIGN=\"CENTER\"><td><INPUT NAME=\"ITEMID[]\" VALUE=\"77\"></td><td><A TARGET=\"_BLANK\" "
      "CLASS=\"T\">大写</A></td><TD TITLE=\"x\">2026-01-02</TD></TR>";
  // A matching row without an offer in it still yields an entry, with its fields empty.
  const std::string noCheckBox = std::string(kRowOpen) + "<td>广告</td></tr>";
  // The cell holding 2026 has no title attribute, so it is not taken for the date.
  const std::string noDate = std::string(kRowOpen) +
                             "<input name=\"itemid[]\" value=\"5\"><a target=\"_blank\" "
                             "class=\"t\">无日期</a><td>2026</td></tr>";
  // Titles keep their entities, so the ampersand in the second row comes back undecoded. A row
  // runs to the first closing tr: without one it yields nothing, and repeated rows are all
  // returned.
  const std::vector<PageCase> cases = {
      {"two rows between other markup",
       "<table><tr class=\"head\"><th>标题</th></tr>\n" +
           Row("101", "环氧树脂胶 厂家直销", "2026-12-13 18:40") +
           Row("102", "A &amp; B", "2026-12-12 09:00") + "</table>",
       {Offer("101", "环氧树脂胶 厂家直销", "2026-12-13 18:40"),
        Offer("102", "A &amp; B", "2026-12-12 09:00")}},
      {"letter case ignored", upper, {{"77", "大写", "2026-01-02"}}},
      {"row without check box gives empty cells",
       noCheckBox + Row("9", "t", "d"),
       {{}, Offer("9", "t", "d")}},
      {"row without dated cell keeps id and title", noDate, {{"5", "无日期", ""}}},
      {"duplicates are kept",
       Row("1", "a", "d") + Row("1", "a", "d"),
       {Offer("1", "a", "d"), Offer("1", "a", "d")}},
      {"unclosed last row ignored",
       Row("1", "a", "d") + kRowOpen +
           "<input name=\"itemid[]\" "
           "value=\"2\">",
       {Offer("1", "a", "d")}},
      {"row ends at the first close",
       std::string(kRowOpen) + "</tr>" + Row("3", "c", "d"),
       {{}, Offer("3", "c", "d")}},
      {"other row openings are not rows", "<tr align=\"center\"><td>x</td></tr>", {}},
      {"empty page", "", {}},
      {"garbage", "\x01\xff<tr<<</tr></TR>>\"", {}},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseOfferPage(c.page), c.want);
  }
}

TEST(OfferListParserTest, GbkPageIsDecodedFirst) {
  std::string page = Utf8ToGbk(Row("580000001", "耐高温丙烯酸涂料", "2026-12-01 08:00"));
  // If the page were also valid UTF-8, the check below would not show that any decoding took
  // place.
  ASSERT_FALSE(IsValidUtf8(page));
  EXPECT_EQ(ParseOfferPageGbk(page),
            (std::vector<ParsedOffer>{Offer("580000001", "耐高温丙烯酸涂料", "2026-12-01 08:00")}));
}

// The offer's page is the title link's href, however the page writes the attribute.
TEST(OfferListParserTest, TitleLinkGivesTheOffersPage) {
  auto page = [](const std::string& cells) {
    const std::vector<ParsedOffer> rows = ParseOfferPage(
        std::string(kRowOpen) + "<td><input name=\"itemid[]\" value=\"1\"></td>" + cells + "</tr>");
    // The marker text tells a page that did not give exactly one row from a row whose link is
    // empty, since an empty string is an expected result below.
    return rows.size() == 1 ? rows[0].page : std::string("(no row)");
  };
  // Unlike the title, the href has its entities decoded, and blanks around it are cut. It may
  // stand in double quotes, single quotes or none.
  const std::pair<const char*, const char*> cases[] = {
      {"<a href=\"http://d/1.html\" target=\"_blank\" class=\"t\">t</a>", "http://d/1.html"},
      {"<A HREF='//d/1.html?a=1&amp;b=2' target=\"_blank\" class=\"t\">t</a>",
       "//d/1.html?a=1&b=2"},
      {"<a class=x href = /offer/1.html target=\"_blank\" class=\"t\">t</a>", "/offer/1.html"},
      {"<a href=\" http://d/1 \" target=\"_blank\" class=\"t\">t</a>", "http://d/1"},
      // No href of its own: not the data attribute, nor an earlier link's.
      {"<a href=\"http://other/\">x</a><a data-href=\"http://d/1\" target=\"_blank\" "
       "class=\"t\">t</a>",
       ""},
      {"<a target=\"_blank\" class=\"t\">t</a>", ""},
  };
  for (const auto& [cells, want] : cases) EXPECT_EQ(page(cells), want) << cells;
}

TEST(OfferListParserTest, OfferPageAddress) {
  // A scheme comes back in lower case, and a link without one gets http. In the fifth case the
  // colon stands after the question mark, so it does not turn the text before it into a scheme. A
  // bare fragment, another scheme, or a blank or line break inside the link gives an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"http://detail.1688.com/offer/1.html", "http://detail.1688.com/offer/1.html"},
      {"HTTPS://detail.1688.com/offer/1.html", "https://detail.1688.com/offer/1.html"},
      {"//detail.1688.com/offer/1.html", "http://detail.1688.com/offer/1.html"},
      {"/offer/detail.htm?offerId=1", "http://offer.example/offer/detail.htm?offerId=1"},
      {"detail.htm?offerId=1&t=a:b", "http://offer.example/offer/detail.htm?offerId=1&t=a:b"},
      {"", ""},
      {"#", ""},
      {"javascript:void(0)", ""},
      {"mailto:a@b", ""},
      {"http://d/a b", ""},
      {"http://d/\r\nX-Injected: 1", ""},
  };
  for (const auto& [link, want] : cases) {
    EXPECT_EQ(OfferPageAddress(link, "offer.example"), want) << link;
  }
  EXPECT_EQ(OfferPageAddress("/offer/1.html", ""), "");  // no host to resolve against
}

// Untrusted pages of 10 MB: each finishes with a defined result (no hang, no crash).
TEST(OfferListParserTest, HugeBrokenPagesFinish) {
  const size_t kSize = 10u << 20;
  std::string unclosedStarts;
  while (unclosedStarts.size() < kSize) unclosedStarts += kRowOpen;
  unclosedStarts += "</tr>";
  // The first row takes in all later openings up to the single close at the end, hence one row,
  // and one with nothing in it.
  std::vector<ParsedOffer> rows = ParseOfferPage(unclosedStarts);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], ParsedOffer{});

  std::string oneHugeRow = kRowOpen;
  while (oneHugeRow.size() < kSize) oneHugeRow += "<input name=\"itemid[]\" value=\"1\" \"\"";
  oneHugeRow += "</tr>" + Row("2", "后面", "d");
  rows = ParseOfferPage(oneHugeRow);
  // Calling back() on an empty vector is undefined, so the test has to stop here if there are no
  // rows. What the huge row itself yields is left open; only the normal row after it is fixed.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), Offer("2", "后面", "d"));

  std::string manyRows;
  while (manyRows.size() < kSize) manyRows += Row("1", "a", "d");
  // One Row() text is well under 1,000 bytes, so 10 MiB holds more than 10,000 of them.
  EXPECT_GT(ParseOfferPage(manyRows).size(), 10000u);
}

TEST(OfferListParserTest, DecodeHtmlText) {
  // Decoding is a single pass, so a doubly escaped ampersand loses one level only. Unknown or
  // malformed references stay as written, and so do numbers that stand for no character: 0,
  // 1114112 (0x110000, one past the last code point) and 55296 (0xD800, a surrogate).
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"A &amp; B &lt;c&gt; &quot;d&quot; &#39;e&#39;", "A & B <c> \"d\" 'e'"},
      {"&#20013;&#x6587;", "中文"},
      {"&amp;amp;", "&amp;"},
      {"& &unknown; &#; &#xZZ; &#0; &#1114112; &#55296;",
       "& &unknown; &#; &#xZZ; &#0; &#1114112; &#55296;"},
      {"末尾&", "末尾&"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(DecodeHtmlText(in), want) << in;
}

}  // namespace
}  // namespace orvanta

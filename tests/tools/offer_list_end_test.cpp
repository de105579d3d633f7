// Whether a page of the offer list that lists nothing ends the list or only stands in for it.
#include "tools/OfferListEnd.h"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(OfferListEnd, APageWithoutRowsEndsTheListOnlyWhenItShowsNoSignOfAnythingElse) {
  const std::string before =
      "<table>...</table><a href=\"/offer/manage.htm?show_type=valid&amp;page=2\">下一页</a>";
  struct Case {
    const char* name;
    std::string page;
    long long number;
    std::string previous;
    const char* says;  // a piece of the reason; empty: the list's end
  } cases[] = {
      {"the empty page after the last", "<h2>管理供应信息</h2><div>共 47 条</div>", 3,
       "<a href=\"manage.htm?page=1\">上一页</a>", ""},
      {"the first page of an empty shop", "<h2>管理供应信息</h2><p>暂无信息</p>", 1, "", ""},
      {"page 12 is not page 2", "<p>暂无信息</p>", 2, "<a href=\"?page=12\">下一页</a>", ""},
      {"blank answer", " \r\n ", 2, before, "空白页"},
      {"login form", "<form><input name=u><input type=\"password\" name=p></form>", 2, before,
       "登录页面"},
      {"login hint", "<p>您还没有登录或登录已超时</p>", 1, "", "登录页面"},
      {"slider", "<div id=\"nc\">请拖动滑块完成验证</div>", 2, before, "安全验证"},
      {"captcha markup", "<div class=\"NoCaptcha\"></div>", 2, before, "安全验证"},
      {"the page before links here", "<h2>管理供应信息</h2>", 2, before, "上一页指向了它"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string why = WhyNotTheListsEnd(c.page, c.number, c.previous);
    if (*c.says == '\0') {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
  }
}

}  // namespace
}  // namespace orvanta

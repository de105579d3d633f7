#include "tools/PortalAnswer.h"

#include <gtest/gtest.h>

#include "platform/Encoding.h"

namespace orvanta {
namespace {

// Without a finalUrl the response gets the address of a delete request, which has no sign of a
// login, so such a case rests on its status, body and headers.
HttpResponse Answer(long status, std::string body, std::string finalUrl = {},
                    std::string headers = {}) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  r.finalUrl = finalUrl.empty() ? "http://portal.test/member/my022.php?mid=5&action=delete&itemid=7"
                                : std::move(finalUrl);
  r.headers = std::move(headers);
  return r;
}

// Only the error text is set. The table expects it wrapped in 网络请求失败（…）, except for
// kHttpCancelled, which comes through unchanged.
HttpResponse NoAnswer(std::string error) {
  HttpResponse r;
  r.error = std::move(error);
  return r;
}

TEST(PortalAnswerTest, JudgesByContentNotByStatus) {
  const std::string login = std::string(kPortalLoginExpired);
  struct Case {
    const char* name;
    HttpResponse response;
    PortalOutcome outcome;
    std::string reason;
  } cases[] = {
      {"message page", Answer(200, "<html><p class=\"ok\">删除成功</p></html>"),
       PortalOutcome::kDone, ""},
      {"empty page", Answer(200, ""), PortalOutcome::kDone, ""},
      {"redirect back to the list", Answer(302, "", {}, "Location: my022.php?mid=5&status=3\r\n"),
       PortalOutcome::kDone, ""},
      {"success alert sending back",
       Answer(200, "<script>alert('删除成功');history.back();</script>"), PortalOutcome::kDone, ""},
      {"failure words inside a script only",
       Answer(200, "<script>var m='操作失败';</script><p>删除成功</p>"), PortalOutcome::kDone, ""},
      {"failure words in a comment", Answer(200, "<!-- 错误页模板 --><p>ok</p>"),
       PortalOutcome::kDone, ""},

      {"login form", Answer(200, "<form><input name=\"u\"><INPUT Type='Password' name=p></form>"),
       PortalOutcome::kLoginNeeded, login},
      {"redirected to the login",
       Answer(200, "<p>x</p>", "http://portal.test/member/my022.php?action=login"),
       PortalOutcome::kLoginNeeded, login},
      {"login script path",
       Answer(200, "<p>x</p>", "http://portal.test/member/login.php?forward=x"),
       PortalOutcome::kLoginNeeded, login},
      {"unfollowed redirect to the login",
       Answer(302, "", {}, "Content-Type: text/html\r\nlocation: my022.php?action=login\r\n"),
       PortalOutcome::kLoginNeeded, login},
      {"alert asking to log in", Answer(200, "<script>alert(\"请先登录\");location='/';</script>"),
       PortalOutcome::kLoginNeeded, login},
      {"login form with an error status", Answer(403, "<input type=password>"),
       PortalOutcome::kLoginNeeded, login},
      // "login" among the offer ID's letters is no login page.
      {"login in the ID",
       Answer(200, "<p>删除成功</p>",
              "http://portal.test/member/my022.php?action=delete&itemid=login"),
       PortalOutcome::kDone, ""},

      // A portal whose host name holds "login" answers like any other.
      {"login in the host name",
       Answer(200, "<p>删除成功</p>",
              "http://www.bloginfo.cn/member/my022.php?mid=5&action=delete&itemid=7"),
       PortalOutcome::kDone, ""},
      {"redirect on such a host",
       Answer(302, "", "http://www.bloginfo.cn/member/my022.php?mid=5&status=3&action=refresh",
              "Location: http://www.bloginfo.cn/member/my022.php?mid=5&status=3\r\n"),
       PortalOutcome::kDone, ""},
      {"its real login page",
       Answer(200, "<p>x</p>", "http://login.bloginfo.cn/member/login.php"),
       PortalOutcome::kLoginNeeded, login},
      // The refusal of a UTF-8 page far above the examined size, whose cut falls inside a
      // character: still read as UTF-8.
      {"big UTF-8 refusal", Answer(200, "<p>删除失败：没有权限</p>x" + [] {
         std::string pad;
         for (int i = 0; i < 100000; ++i) pad += "中";
         return pad;
       }()),
       PortalOutcome::kFailed, "删除失败：没有权限"},

      {"error status", Answer(500, "<p>Internal Server Error</p>"), PortalOutcome::kFailed,
       "服务器返回500"},
      {"refusal alert", Answer(200, "<script>alert('系统繁忙，操作失败');history.back();</script>"),
       PortalOutcome::kFailed, "系统繁忙，操作失败"},
      {"alert sending back",
       Answer(200, "<script>alert('您无权进行此操作');history.go(-1);</script>"),
       PortalOutcome::kFailed, "您无权进行此操作"},
      {"alert without back naming a missing offer",
       Answer(200, "<script>alert('信息不存在');</script>"), PortalOutcome::kFailed, "信息不存在"},
      {"failure in the page text",
       Answer(200, "<div><b>提示</b><p> 更新失败：信息正在审核 </p></div>"), PortalOutcome::kFailed,
       "更新失败：信息正在审核"},
      {"GBK error page", Answer(200, Utf8ToGbk("<p>参数错误</p>")), PortalOutcome::kFailed,
       "参数错误"},

      {"no answer", NoAnswer("Connection refused"), PortalOutcome::kFailed,
       "网络请求失败（Connection refused）"},
      {"cancelled", NoAnswer(kHttpCancelled), PortalOutcome::kFailed, kHttpCancelled},
  };
  for (const Case& c : cases) {
    PortalVerdict v = JudgePortalAnswer(c.response);
    EXPECT_EQ(v.outcome, c.outcome) << c.name;
    EXPECT_EQ(v.reason, c.reason) << c.name;
  }
}

TEST(PortalAnswerTest, HostilePagesGiveShortReasonsAndNeverCrash) {
  // A failure text of 10,000 characters is cut between characters.
  std::string longText;
  // Each round adds two characters of three bytes, 60,000 bytes in the end.
  for (int i = 0; i < 10000; ++i) longText += "失败";
  PortalVerdict v = JudgePortalAnswer(Answer(200, "<p>" + longText + "</p>"));
  EXPECT_EQ(v.outcome, PortalOutcome::kFailed);
  // The limit counts bytes, not characters. A cut inside a three-byte character would leave
  // invalid UTF-8, which the next check catches.
  EXPECT_LE(v.reason.size(), 130u);
  EXPECT_TRUE(IsValidUtf8(v.reason));

  // Unclosed tags, scripts and comments, stray bytes and a very large page.
  for (const std::string& page :
       {std::string("<script>alert('"), std::string("<!--"), std::string("<style"),
        std::string("<input type="), std::string("\xff\xfe<\x80>"), std::string(8 << 20, '<')}) {
    // Broken markup alone is no failure: these pages hold neither a complete alert, a password
    // field nor a failure text, so they count as done. The last one is 8,388,608 opening brackets,
    // where rescanning the rest of the page at each bracket would become very slow.
    EXPECT_EQ(JudgePortalAnswer(Answer(200, page)).outcome, PortalOutcome::kDone);
  }
}

}  // namespace
}  // namespace orvanta

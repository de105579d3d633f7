// Reading the marketplace's own reason out of a refusal: the shapes a refusal comes in, answers
// that carry no reason, and hostile answers that must stay bounded.
#include <gtest/gtest.h>

#include <string>

#include "platform/Encoding.h"
#include "publish/RejectionReason.h"

namespace orvanta {
namespace {

using namespace std::string_view_literals;

// The demo marketplace's refusal, framed the way its pages are (the style sheet names the error
// class too, which is no element).
const std::string kDemoRefusal =
    "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"gbk\">\n<title>发布失败</title>\n"
    "<style>.err{color:#c00}.ok{color:#080}</style>\n</head>\n<body>\n"
    "<div class=\"bar\">阿里巴巴 1688 演示站</div>\n"
    "<h2 class=\"err\">信息发布失败</h2>\n<p class=\"err\">原因：标题信息内容不能为空</p>\n"
    "</body>\n</html>\n";

// An empty expected reason means that the answer carries no message the reader may use; plain text
// and ordinary paragraphs are not guessed at. Messages come back as one line: markup is removed,
// entities and escapes are decoded, line breaks become a single blank and a leading 原因： label is
// dropped.
TEST(RejectionReason, ReadsTheMessageWhereverTheAnswerCarriesIt) {
  struct Case {
    const char* name;
    std::string answer;
    std::string reason;
  } cases[] = {
      {"the demo's page: the last error element, its label dropped", kDemoRefusal,
       "标题信息内容不能为空"},
      {"JSON message", R"({"success":false,"message":"图片地址无效"})", "图片地址无效"},
      {"JSON msg with markup", " {\"code\":3,\"msg\":\"<b>登录</b>已超时\"}\r\n", "登录已超时"},
      {"JSON without a message", R"({"success":false,"code":12})", ""},
      {"alert with escapes",
       "<script>alert('\\u6807\\u9898\\u8fc7\\u957f\\uff01');history.back();</script>",
       "标题过长！"},
      {"alert on two lines", "<script>window.alert( \"第一行\\n第二行\" );</script>",
       "第一行 第二行"},
      {"an alert of a variable gives nothing", "<script>alert(msg);</script>", ""},
      {"several classes, nested markup, entities",
       "<div class=\"tip error-msg\"><span>类目</span>不存在 &amp; 已下架</div>",
       "类目不存在 & 已下架"},
      {"unquoted class, upper case tags", "<P CLASS=errMsg>价格格式错误</P>", "价格格式错误"},
      {"block tags become one blank", "<div class=\"error\">第一句<br>\r\n  第二句</div>",
       "第一句 第二句"},
      {"paragraph without its end tag", "<p class=\"err\">原因：数量必须大于0<p>其它说明</p>",
       "数量必须大于0"},
      {"script inside the element is not text",
       "<div class=\"error\"><script>var a='<p>';</script>请重新登录</div>", "请重新登录"},
      {"an error element wins over an alert",
       "<script>alert('请填写标题');</script><div class=\"err\">会员状态异常</div>",
       "会员状态异常"},
      {"the offer form's empty tip", "<p id=\"J_Tip\" class=\"err\"></p><a>同意协议条款</a>", ""},
      {"an error class in a comment", "<!-- <p class=\"err\">旧提示</p> --><p>正文</p>", ""},
      {"no marked message", "<html><body>500 Internal Server Error</body></html>", ""},
      {"plain text", "信息发布失败", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadRejectionReason(c.answer), c.reason);
  }
}

// The limit counts characters and includes the ellipsis: 300 characters become 199 plus "…". Each
// 错 takes three bytes, so a cut at 200 bytes would leave two bytes of the 67th character behind.
TEST(RejectionReason, ALongMessageIsCutOnACharacterBoundary) {
  std::string message;
  for (int i = 0; i < 300; ++i) message += "错";
  const std::string reason = ReadRejectionReason("<p class=\"err\">" + message + "</p>");
  std::string want;
  for (int i = 0; i < 199; ++i) want += "错";
  EXPECT_EQ(reason, want + "…");
}

TEST(RejectionReason, HostileAnswersStayBoundedAndValid) {
  // About 116,500 error elements, each closed by the wrong tag, so a search for the matching end
  // tag finds none.
  std::string manyElements;
  while (manyElements.size() < 2 * 1024 * 1024) manyElements += "<b class=err>x</i>";
  std::string unclosed = "<p class=\"err\">";
  unclosed += std::string(100000, 'a');
  // A parser that recursed once for each bracket would go 200,000 levels deep here.
  std::string deepJson = "{\"message\":" + std::string(200000, '[');
  // One complete three-byte sequence, then a byte that UTF-8 never uses, then a sequence missing
  // its last byte.
  std::string brokenUtf8 = "<p class=\"err\">\xE6\xA0\x87\xFF\xE9\xA2</p>";
  std::string literalRun;
  while (literalRun.size() < 512 * 1024) literalRun += "alert('";
  // The last entry is built from a string_view literal because it contains zero bytes; as a C
  // string it would end at the first one and test only an empty answer.
  const std::string answers[] = {manyElements,
                                 unclosed,
                                 deepJson,
                                 brokenUtf8,
                                 literalRun,
                                 "<p class=\"err>quote never closes",
                                 "<div class=\"err\"><div><div>",
                                 std::string("\0<p class=err>\x01\x02\0</p>"sv)};
  for (const std::string& answer : answers) {
    const std::string reason = ReadRejectionReason(answer);
    EXPECT_TRUE(IsValidUtf8(reason)) << answer.substr(0, 40);
    // A UTF-8 character takes at most four bytes, so this is the character limit expressed in
    // bytes.
    EXPECT_LE(reason.size(), kMaxRejectionReasonChars * 4);
    // Without the cast, bytes above 0x7F would be negative where char is signed, and valid Chinese
    // text would fail the check.
    for (char c : reason) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
  }
  // An element that never closes is still read to the end of the answer, then cut: 199 letters
  // plus the three-byte ellipsis make 202 bytes.
  EXPECT_EQ(ReadRejectionReason(unclosed).size(), 199 + std::string("…").size());
}

}  // namespace
}  // namespace orvanta

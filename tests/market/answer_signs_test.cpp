#include "market/AnswerSigns.h"

#include <gtest/gtest.h>

#include <string>

#include "demo_market/DemoMarket.h"
#include "platform/Encoding.h"
#include "platform/HttpClient.h"

namespace orvanta {
namespace {

struct Case {
  const char* name;
  long status;
  const char* finalUrl;
  const char* text;
  AnswerKind kind;
};

// The marketplace's known shapes, and the pages that must not pause anything.
const Case kCases[] = {
    {"offer accepted", 200, "https://offer.1688.com/offer/post/fill_product_info.htm",
     "<h2>恭喜您，信息发布成功</h2><p>信息编号：12</p>", AnswerKind::kOrdinary},
    {"plain refusal", 200, "https://offer.1688.com/offer/post/fill_product_info.htm",
     "<p class=err>原因：标题信息内容不能为空</p>", AnswerKind::kOrdinary},
    {"header links to 登录 and 注册", 200, "https://offer.1688.com/offer/post/fill_product_info.htm",
     "<div class=top>您好，<a href=\"https://login.1688.com/member/signin.htm\">请登录</a> "
     "<a href=/reg>免费注册</a></div><p>原因：至少应该选择一张产品图片</p>",
     AnswerKind::kOrdinary},
    {"help text about 登录", 200, "https://offer.1688.com/x", "<p>登录后可在“我的阿里”查看</p>",
     AnswerKind::kOrdinary},
    {"server error", 500, "https://offer.1688.com/x", "Internal Server Error",
     AnswerKind::kOrdinary},
    {"redirected to the sign-in page", 200,
     "https://login.1688.com/member/signin.htm?Done=https%3A%2F%2Foffer.1688.com", "<html></html>",
     AnswerKind::kSignIn},
    {"taobao login address", 200, "https://login.taobao.com/member/login.jhtml?redirect=x", "",
     AnswerKind::kSignIn},
    {"password field in place", 200, "https://offer.1688.com/x",
     "<form><INPUT TYPE=\"password\" name=\"TPL_password\"></form>", AnswerKind::kSignIn},
    {"login frame", 200, "https://offer.1688.com/x",
     "<iframe src=\"https://passport.alibaba.com/mini_login.htm?lang=zh_cn\"></iframe>",
     AnswerKind::kSignIn},
    {"says the login timed out", 200, "https://offer.1688.com/x",
     "<p class=err>您还没有登录或登录已超时，请先<a href=/signin>登录</a></p>",
     AnswerKind::kSignIn},
    {"HTTP 403", 403, "https://offer.1688.com/x", "Forbidden", AnswerKind::kVerification},
    {"HTTP 429", 429, "https://offer.1688.com/x", "", AnswerKind::kVerification},
    {"punish address", 200, "https://offer.1688.com//_____tmd_____/punish?x5secdata=abc", "",
     AnswerKind::kVerification},
    {"slider", 200, "https://offer.1688.com/x",
     "<div id=\"nc_1_n1z\" class=\"nc_iconfont btn_slide\"></div><span>请按住滑块，拖动到最右边"
     "</span>",
     AnswerKind::kVerification},
    {"too frequent", 200, "https://offer.1688.com/x", "<p>您的操作过于频繁，请稍后再试</p>",
     AnswerKind::kVerification},
    {"access limited", 200, "https://offer.1688.com/x", "<h1>访问受限</h1>",
     AnswerKind::kVerification},
    {"risk page with a login form", 200, "https://offer.1688.com/x",
     "<p>拖动下方滑块完成验证</p><input type=password>", AnswerKind::kVerification},
};

TEST(AnswerSigns, ReadsTheMarketplaceShapes) {
  for (const Case& c : kCases) {
    EXPECT_EQ(ReadAnswerKind({c.status, c.finalUrl, c.text}), c.kind) << c.name;
  }
}

TEST(AnswerSigns, SignsPastTheScannedStartAreNotRead) {
  std::string page(kAnswerSignScanBytes, 'x');
  page += "操作过于频繁";
  EXPECT_EQ(ReadAnswerKind({200, "https://offer.1688.com/x", page}), AnswerKind::kOrdinary);
}

// The demo's own answers, fetched as a run fetches them.
TEST(AnswerSigns, ReadsTheDemoPages) {
  demo::DemoMarket market;
  ASSERT_TRUE(market.Start());
  const Endpoints endpoints = demo::DemoEndpoints(market);
  SessionCookie session;
  HttpClient http(endpoints, session);
  auto kindOf = [&](const std::string& path, HttpMethod method = HttpMethod::Get) {
    HttpRequestOptions request;
    request.url = "http://" + endpoints.MarketplaceOfferHost + path;
    request.method = method;
    request.body = "subject=t&details=d&pictureUrl=p";
    request.useSession = true;
    const HttpResponse answer = http.Request(request);
    return ReadAnswerKind({answer.status, answer.finalUrl, DecodeTextFile(answer.body)});
  };
  // Logged out: the post lands on the sign-in page.
  EXPECT_EQ(kindOf("/offer/post/fill_product_info.htm", HttpMethod::Post), AnswerKind::kSignIn);
  EXPECT_EQ(kindOf("/offer/detail.htm?offerId=1"), AnswerKind::kOrdinary);
  market.AskVerificationAfterOffers(0);
  EXPECT_EQ(kindOf("/offer/post/fill_product_info.htm", HttpMethod::Post),
            AnswerKind::kVerification);
}

}  // namespace
}  // namespace orvanta

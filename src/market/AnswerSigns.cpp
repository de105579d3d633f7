#include "market/AnswerSigns.h"

#include <array>
#include <cctype>

namespace orvanta {
namespace {

// Addresses are compared in lower case.
constexpr std::array<std::string_view, 7> kSignInAddresses{
    "/member/signin.htm", "/member/login.htm", "/member/login.jhtml", "login.1688.com/",
    "login.taobao.com/",  "passport.1688.com/", "passport.alibaba.com/",
};
constexpr std::array<std::string_view, 5> kVerificationAddresses{
    "/punish", "_____tmd_____", "x5secdata", "/captcha/", "/checkcode",
};

// Markup, compared in lower case. A password field or a login frame is the sign-in form itself,
// not a link to it.
constexpr std::array<std::string_view, 7> kSignInMarkup{
    "type=\"password\"", "type='password'", "type=password", "login_frame",
    "mini_login",        "id=\"loginform\"", "name=\"tpl_password",
};
// Texts that state the login has gone (never the bare word 登录, which headers carry as a link).
constexpr std::array<std::string_view, 8> kSignInTexts{
    "登录已超时", "登录超时", "登录已失效", "登录状态已失效", "请重新登录",
    "还没有登录", "尚未登录", "未登录或登录已过期",
};
constexpr std::array<std::string_view, 6> kVerificationMarkup{
    "nc_1_n1z", "nocaptcha", "baxia-dialog", "punish-component", "x5sec", "slide-to-unlock",
};
constexpr std::array<std::string_view, 13> kVerificationTexts{
    "拖动下方滑块", "请按住滑块", "拖动滑块", "滑动验证", "完成安全验证", "请进行验证",
    "访问受限",     "访问被拒绝", "操作过于频繁", "访问过于频繁", "请求过于频繁", "被挤爆啦",
    "异常访问",
};

// Hints that count only on a page that listed nothing where it should have (see the header).
constexpr std::array<std::string_view, 4> kEmptyPageSignInHints{
    "请登录", "请先登录", "未登录", "重新登录",
};
constexpr std::array<std::string_view, 5> kEmptyPageVerificationHints{
    "滑块", "拖动", "安全验证", "验证码", "captcha",
};

std::string Lower(std::string_view text) {
  std::string out(text.substr(0, kAnswerSignScanBytes));
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

template <size_t N>
bool ContainsAny(std::string_view text, const std::array<std::string_view, N>& signs) {
  for (std::string_view sign : signs) {
    if (text.find(sign) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

AnswerKind ReadAnswerKind(const AnswerFacts& answer) {
  const std::string url = Lower(answer.finalUrl);
  const std::string page = Lower(answer.text);
  const std::string_view text = answer.text.substr(0, kAnswerSignScanBytes);
  if (answer.httpStatus == 403 || answer.httpStatus == 429 ||
      ContainsAny(url, kVerificationAddresses) || ContainsAny(page, kVerificationMarkup) ||
      ContainsAny(text, kVerificationTexts)) {
    return AnswerKind::kVerification;
  }
  if (ContainsAny(url, kSignInAddresses) || ContainsAny(page, kSignInMarkup) ||
      ContainsAny(text, kSignInTexts)) {
    return AnswerKind::kSignIn;
  }
  return AnswerKind::kOrdinary;
}

AnswerKind ReadEmptyListPageKind(const AnswerFacts& answer) {
  if (const AnswerKind kind = ReadAnswerKind(answer); kind != AnswerKind::kOrdinary) return kind;
  const std::string page = Lower(answer.text);
  if (ContainsAny(page, kEmptyPageVerificationHints)) return AnswerKind::kVerification;
  if (ContainsAny(page, kEmptyPageSignInHints)) return AnswerKind::kSignIn;
  return AnswerKind::kOrdinary;
}

}  // namespace orvanta

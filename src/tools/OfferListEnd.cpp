#include "tools/OfferListEnd.h"

#include <algorithm>
#include <boost/regex.hpp>

#include "platform/TextUtil.h"
#include "tools/PortalAnswer.h"

namespace orvanta {
namespace {

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> needles) {
  return std::any_of(needles.begin(), needles.end(), [&](std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
  });
}

// "captcha" in any letter case, in the text or the markup.
bool MentionsCaptcha(std::string_view page) {
  static const boost::regex kCaptcha("captcha", boost::regex::perl | boost::regex::icase);
  try {
    return boost::regex_search(page.begin(), page.end(), kCaptcha);
  } catch (const std::runtime_error&) {
    return false;
  }
}

// A link of `page` to the list's page `number` ("...page=3" in its address).
bool LinksToPage(std::string_view page, long long number) {
  const boost::regex link(R"re(href\s*=\s*["']?[^"'>\s]*?[?&;]page=)re" + std::to_string(number) +
                              R"re((?![0-9]))re",
                          boost::regex::perl | boost::regex::icase);
  try {
    return boost::regex_search(page.begin(), page.end(), link);
  } catch (const std::runtime_error&) {
    return false;  // too complex to tell: no sign either way
  }
}

}  // namespace

std::string WhyNotTheListsEnd(std::string_view pageUtf8, long long page,
                              std::string_view previousUtf8) {
  if (IsBlankText(pageUtf8)) return "回答是空白页";
  if (HoldsPasswordInput(pageUtf8) ||
      ContainsAny(pageUtf8, {"请登录", "请先登录", "重新登录", "还没有登录", "未登录", "登录超时",
                             "登录已超时", "登录已失效"})) {
    return "回答是登录页面，登录可能已失效，请重新登录后再核对";
  }
  if (ContainsAny(pageUtf8, {"滑块", "滑动验证", "拖动", "安全验证", "验证码"}) ||
      MentionsCaptcha(pageUtf8)) {
    return "回答要求安全验证（滑块或验证码），请在浏览器中打开信息管理页面完成验证后再核对";
  }
  if (!previousUtf8.empty() && LinksToPage(previousUtf8, page)) {
    return "这一页没有列出信息，但上一页指向了它";
  }
  return {};
}

}  // namespace orvanta

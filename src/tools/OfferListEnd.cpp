#include "tools/OfferListEnd.h"

#include <boost/regex.hpp>

#include "market/AnswerSigns.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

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
  switch (ReadEmptyListPageKind({200, {}, pageUtf8})) {
    case AnswerKind::kSignIn:
      return "回答是登录页面，登录可能已失效，请重新登录后再核对";
    case AnswerKind::kVerification:
      return "回答要求安全验证（滑块或验证码），请在浏览器中打开信息管理页面完成验证后再核对";
    case AnswerKind::kOrdinary:
      break;
  }
  if (!previousUtf8.empty() && LinksToPage(previousUtf8, page)) {
    return "这一页没有列出信息，但上一页指向了它";
  }
  return {};
}

}  // namespace orvanta

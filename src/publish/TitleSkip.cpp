#include "publish/TitleSkip.h"

#include "titles/GbkFit.h"

namespace orvanta {

std::string TitleSkipStatus(std::string_view title) {
  const std::string lacking = FirstCharLackingGbk(title);
  if (lacking.empty()) return {};
  return "已跳过：标题含GBK无法表示的字符“" + lacking + "”";
}

}  // namespace orvanta

// Rows a run passes over without posting them, for a reason in the title itself.
//
// A title with a character GBK cannot carry would reach the marketplace as the "&#N;" a browser
// writes for it, and the marketplace shows that reference as text: such an offer is wrong the
// moment it is posted, so the run skips the row and says which character is at fault.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The status a skipped row gets ("已跳过：标题含GBK无法表示的字符“😀”"), or "" when the title may
// be posted.
[[nodiscard]] std::string TitleSkipStatus(std::string_view title);

}  // namespace orvanta

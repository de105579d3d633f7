// What the portal's answer to a delete or refresh request says. A portal answers almost every
// request with a page and a 2xx status, also when it refused: a member script whose session has
// expired answers with (or redirects to) its login form, and a refused action comes back as a
// message page or a script alert. The status alone therefore proves nothing; the content decides.
//
// In this order:
// 1. No answer (network failure, time-out, cancelled): failed, with the transport's reason.
// 2. A login page: the answering address, or the Location of an unfollowed redirect, leads to a
//    login ("action=login" in the query, or "login"/"signin" in the path, never the host name);
//    or the page holds a
//    password input; or a script alert speaks of logging in ("登录"). -> kLoginNeeded.
// 3. An HTTP error status (400 and above): failed, "服务器返回" + status.
// 4. A refusal alert: a script alert whose text holds "失败", "错误" or "不存在", or any alert
//    that does not say "成功" on a page that sends the browser back (history.back() or
//    history.go(-1)), which is how portals bounce a refused form. The reason is the alert text.
// 5. Page text (scripts and styles left out) holding "失败" or "错误": failed, the reason is
//    that piece of text.
// Anything else is done. Reasons are cut to a readable length.
//
// Pure function over the response; thread-safe. The body is untrusted: UTF-8 or GBK (judged on
// the whole body), any size (only its first 256 KB are examined), never a crash.
#pragma once

#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace orvanta {

enum class PortalOutcome { kDone, kFailed, kLoginNeeded };

struct PortalVerdict {
  PortalOutcome outcome = PortalOutcome::kDone;
  std::string reason;  // empty when done; the seller reads it after "删除失败：" / "更新失败："
  [[nodiscard]] bool Done() const { return outcome == PortalOutcome::kDone; }
};

// The reason of a kLoginNeeded verdict.
inline constexpr char kPortalLoginExpired[] = "门户网站登录已失效，请在浏览器中重新登录门户网站";

[[nodiscard]] PortalVerdict JudgePortalAnswer(const HttpResponse& response);

// The page holds a password input (a login form), as step 2 reads it.
[[nodiscard]] bool HoldsPasswordInput(std::string_view page);

}  // namespace orvanta

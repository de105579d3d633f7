// What a marketplace answer to an offer submission means beyond success or refusal: the
// marketplace's sign-in page (the login has ended) or its verification / risk-control page (a
// slider or picture check, "access limited", "too frequent", HTTP 403 or 429). Both mean the run
// must stop posting at once: every further post would go to a dead session or into a risk check.
//
// Every sign the program reads lives in the tables of AnswerSigns.cpp, and nowhere else:
//   sign-in      the address that answered last is a login address; or the page carries a
//                password field or a login frame; or its text says the login is gone
//                ("登录已超时", "请重新登录", ...). A page that merely links to 登录 (a header's
//                "请登录 | 免费注册") is no sign.
//   verification HTTP 403 or 429; the address that answered is a risk-control one (punish,
//                _____tmd_____, x5sec); or the page carries a slider or picture check, or says
//                the access is limited or too frequent.
// Verification wins over sign-in: a risk page may carry a login link or even a password field,
// and logging in again does not lift a risk check.
//
// Pure functions; thread-safe. Only the first kAnswerSignScanBytes of a body are read, in one
// linear pass per sign.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta {

inline constexpr size_t kAnswerSignScanBytes = 256 * 1024;

enum class AnswerKind {
  kOrdinary,      // a success or a refusal: judged as before
  kSignIn,        // the marketplace's sign-in page: the login has ended
  kVerification,  // a verification or risk-control page
};

struct AnswerFacts {
  long httpStatus = 0;
  std::string_view finalUrl;  // the address that answered last (after redirects)
  std::string_view text;      // the body decoded to UTF-8
};

[[nodiscard]] AnswerKind ReadAnswerKind(const AnswerFacts& answer);

// The same for a page that should have listed something and listed nothing (a page of the
// seller's offer list without rows): there a mere hint counts too ("请登录", "未登录", a picture
// code or "captcha" in the markup), since an empty page that asks for a login is no list's end.
[[nodiscard]] AnswerKind ReadEmptyListPageKind(const AnswerFacts& answer);

}  // namespace orvanta

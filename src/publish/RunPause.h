// The pause of a publishing run and the back-off after the marketplace's verification.
//
// A run pauses when an answer is the marketplace's sign-in page (the login has ended) or its
// verification page (see market/AnswerSigns). A sign-in pause waits for the seller (or the one
// automatic login) and 继续发布. A verification pause waits a cool-down, then posts one trial
// offer; each further verification doubles the cool-down up to kMaxCoolDown, and the first
// ordinary answer (a success or a plain refusal) ends the back-off.
//
// VerificationBackoff is a plain value; its owner guards it.
#pragma once

#include <chrono>
#include <string>

#include "notify/NotifySettings.h"

namespace orvanta {

enum class PauseReason { kNone, kSignIn, kVerification };

// The row of a paused publication.
inline constexpr char kRowPausedSignIn[] = "已暂停：登录已失效";
inline constexpr char kRowPausedVerification[] = "已暂停：平台要求验证";
// The journal entry's reason.
inline constexpr char kReasonSignInLost[] = "登录已失效";
inline constexpr char kReasonVerification[] = "平台要求验证";
// The status bar while paused.
inline constexpr char kStatusPausedSignIn[] =
    "发布已暂停：登录已失效，请重新登录后点击“继续发布”";
inline constexpr char kStatusPausedVerificationPrefix[] = "发布已暂停：平台要求验证，";
inline constexpr char kStatusTrialOffer[] = "冷却结束，试发一条信息...";

inline constexpr std::chrono::minutes kDefaultCoolDown{30};
inline constexpr std::chrono::minutes kMaxCoolDown{kMaxCoolDownMinutes};

class VerificationBackoff {
 public:
  // A verification answer: the cool-down to wait now. The first is `base` (at least a minute,
  // at most kMaxCoolDown), each further one before an ordinary answer doubles it, up to
  // kMaxCoolDown.
  [[nodiscard]] std::chrono::seconds OnVerification(std::chrono::minutes base);
  // An ordinary answer ends the back-off.
  void OnOrdinaryAnswer() { level_ = 0; }
  [[nodiscard]] int Level() const { return level_; }

 private:
  int level_ = 0;  // verifications since the last ordinary answer
};

// "发布已暂停：平台要求验证，1:59:58 后试发一条；完成验证后也可点击“继续发布”"
[[nodiscard]] std::string VerificationPauseText(std::chrono::seconds left);
// "H:MM:SS" of a non-negative duration.
[[nodiscard]] std::string ClockDuration(std::chrono::seconds left);

}  // namespace orvanta

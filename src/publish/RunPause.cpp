#include "publish/RunPause.h"

#include <algorithm>
#include <cstdio>

namespace orvanta {

std::chrono::seconds VerificationBackoff::OnVerification(std::chrono::minutes base) {
  base = std::clamp(base, std::chrono::minutes(1), kMaxCoolDown);
  std::chrono::seconds coolDown = base;
  // Doubling stops at the cap, so no level overflows however many verifications come.
  for (int i = 0; i < level_ && coolDown < kMaxCoolDown; ++i) coolDown *= 2;
  ++level_;
  return std::min<std::chrono::seconds>(coolDown, kMaxCoolDown);
}

std::string ClockDuration(std::chrono::seconds left) {
  const long long s = std::max<long long>(0, left.count());
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

std::string VerificationPauseText(std::chrono::seconds left) {
  // The countdown first: the status bar cuts what does not fit.
  return std::string(kStatusPausedVerificationPrefix) + ClockDuration(left) +
         " 后试发一条；完成验证后也可点击“继续发布”";
}

}  // namespace orvanta

// The events of a publishing run that the seller may want to read later, when they were away:
// its start, a pause (with the reason the status bar gave), the end of a cool-down (the trial
// offer), a resume, its end (with its counts), and a notice that could not be sent (channel and
// problem, never the channel's address, a password or a cookie). The run says them; the journal
// keeps them (journal/RunLog.h).
//
// Plain values; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta {

enum class RunEventKind { kStarted, kPaused, kCoolDownOver, kResumed, kEnded, kNoticeFailed };

// 开始, 暂停, 冷却结束, 继续, 结束, 通知失败: the kind as the seller reads it.
[[nodiscard]] constexpr std::string_view RunEventKindText(RunEventKind kind) {
  switch (kind) {
    case RunEventKind::kStarted:
      return "开始";
    case RunEventKind::kPaused:
      return "暂停";
    case RunEventKind::kCoolDownOver:
      return "冷却结束";
    case RunEventKind::kResumed:
      return "继续";
    case RunEventKind::kEnded:
      return "结束";
    case RunEventKind::kNoticeFailed:
      return "通知失败";
  }
  return "";
}

struct RunEvent {
  std::int64_t timeUtc = 0;   // seconds since 1970-01-01 UTC
  std::string configuration;  // empty: none loaded
  std::string account;        // empty: not logged in
  RunEventKind kind = RunEventKind::kStarted;
  std::string text;
};

}  // namespace orvanta

// The messages a run sends the seller when its state changes: it paused, its cool-down ended,
// it ended. Rows never send one: a seller who walks away wants to hear where the run is, not
// every offer.
//
// A notice carries the status text, the configuration, the account and the local time, nothing
// else: never a password, a cookie or the captured form (the composer is given none of them).
//
// Pure functions on values; thread-safe.
#pragma once

#include <string>

namespace orvanta {

enum class NoticeKind { kPaused, kCoolDownOver, kRunEnded, kTimedStartRefused };

struct NoticeFacts {
  NoticeKind kind = NoticeKind::kRunEnded;
  std::string status;         // what the status bar says (the run's end text with its counts)
  std::string configuration;  // empty: none loaded
  std::string account;
  std::string localTime;  // "YYYY-MM-DD HH:MM:SS"
};

struct RunNotice {
  std::string title;  // one line: "Orvanta：发布已暂停"
  std::string text;   // the status and the facts, one per line (LF)
};

[[nodiscard]] RunNotice ComposeNotice(const NoticeFacts& facts);

}  // namespace orvanta

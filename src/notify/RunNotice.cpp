#include "notify/RunNotice.h"

namespace orvanta {

RunNotice ComposeNotice(const NoticeFacts& facts) {
  RunNotice notice;
  switch (facts.kind) {
    case NoticeKind::kPaused:
      notice.title = "Orvanta：发布已暂停";
      break;
    case NoticeKind::kCoolDownOver:
      notice.title = "Orvanta：冷却结束，继续发布";
      break;
    case NoticeKind::kRunEnded:
      notice.title = "Orvanta：发布结束";
      break;
    case NoticeKind::kTimedStartRefused:
      notice.title = "Orvanta：定时开始未能开始";
      break;
  }
  notice.text = facts.status + "\n配置：" +
                (facts.configuration.empty() ? std::string("（未载入配置）") : facts.configuration) +
                "\n账户：" + (facts.account.empty() ? std::string("（未登录）") : facts.account) +
                "\n时间：" + facts.localTime;
  return notice;
}

}  // namespace orvanta

#include "notify/NoticeSender.h"

#include "platform/HttpClient.h"

namespace orvanta {

bool NoticeChannels::Empty() const {
  for (const RobotChannel& robot : robots) {
    if (!robot.webhook.empty()) return false;
  }
  return mail.host.empty();
}

std::vector<ChannelOutcome> SendNotice(const NoticeChannels& channels, const RunNotice& notice,
                                       const HttpTransport& http, std::int64_t nowMs,
                                       int timeoutSeconds, std::stop_token stop) {
  const int timeout = timeoutSeconds >= 1 ? timeoutSeconds : kNoticeTimeoutSeconds;
  const std::string message = notice.title + "\n" + notice.text;
  std::vector<ChannelOutcome> outcomes;
  for (const RobotChannel& robot : channels.robots) {
    if (robot.webhook.empty()) continue;
    ChannelOutcome outcome{ChannelName(robot.kind), {}, 0};
    for (int attempt = 0; attempt <= kNoticeRetries && !stop.stop_requested(); ++attempt) {
      const ChannelRequest request = RobotRequest(robot, message, nowMs);
      HttpRequestOptions options;
      options.url = request.url;
      options.method = HttpMethod::Post;
      options.body = request.body;
      options.contentType = "application/json; charset=utf-8";
      options.noRedirect = true;
      options.timeoutSeconds = timeout;
      options.maxBodyBytes = 1 << 20;
      options.stop = stop;
      const HttpResponse answer = http.Request(options);
      ++outcome.attempts;
      if (!answer.Ok()) {
        // The transport's own text may name the address, which holds the robot's key.
        outcome.problem = answer.Cancelled() ? "已取消" : "无法连接或没有回答";
        continue;
      }
      outcome.problem = RobotAnswerProblem(answer.status, answer.body);
      if (outcome.problem.empty() || answer.status < 500) break;
    }
    outcomes.push_back(std::move(outcome));
  }
  if (!channels.mail.host.empty()) {
    ChannelOutcome outcome{"邮件", {}, 0};
    for (int attempt = 0; attempt <= kNoticeRetries && !stop.stop_requested(); ++attempt) {
      ++outcome.attempts;
      outcome.problem = SendMail(channels.mail, notice.title, notice.text, timeout, stop);
      if (outcome.problem.empty() || outcome.problem == "邮件服务器拒绝了账户或密码" ||
          outcome.problem == "邮件设置不完整") {
        break;
      }
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

std::string NoticeFailureText(const std::vector<ChannelOutcome>& outcomes) {
  std::string text;
  for (const ChannelOutcome& outcome : outcomes) {
    if (outcome.problem.empty()) continue;
    text += (text.empty() ? "" : "；") + outcome.channel + "（" + outcome.problem + "）";
  }
  return text.empty() ? text : "通知发送失败：" + text;
}

}  // namespace orvanta

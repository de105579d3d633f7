#include "notify/ui/RunNotifier.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include "notify/ui/NotifySettingsStore.h"
#include "platform/HttpClient.h"
#include "market/LoginState.h"
#include "shell/Shell.h"

namespace orvanta::ui {

RunNotifier::RunNotifier(Shell& shell, const LoginState& login,
                         std::function<std::string()> configurationName, std::string caFile)
    : QObject(&shell.Frame()),
      shell_(shell),
      login_(login),
      configurationName_(std::move(configurationName)),
      caFile_(std::move(caFile)) {
  setObjectName(QStringLiteral("RunNotifier"));
}

RunNotifier::~RunNotifier() {
  workers_.StopAll();
}

RunNotice RunNotifier::Compose(NoticeKind kind, const std::string& status) const {
  NoticeFacts facts;
  facts.kind = kind;
  facts.status = status;
  if (configurationName_) facts.configuration = configurationName_();
  facts.account = login_.Account();
  facts.localTime =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
  return ComposeNotice(facts);
}

void RunNotifier::Notify(NoticeKind kind, const std::string& status) {
  const RunNotice notice = Compose(kind, status);
  const QString title = QString::fromStdString(notice.title);
  const QString text = QString::fromStdString(notice.text);
  emit noticeSent(title, text);
  if (!settings_ || settings_->Current().desktop) shell_.NotifyDesktop(title, text);
  if (!settings_) return;
  const NoticeChannels channels = settings_->Current().Channels();
  if (channels.Empty()) return;
  QPointer<RunNotifier> self(this);
  const QString configuration =
      QString::fromStdString(configurationName_ ? configurationName_() : std::string());
  const QString account = QString::fromStdString(login_.Account());
  SendToChannels(channels, notice, [self, configuration,
                                    account](std::vector<ChannelOutcome> outcomes) {
    if (!self) return;
    for (const ChannelOutcome& outcome : outcomes) {
      if (outcome.problem.empty()) continue;
      emit self->channelFailed(QString::fromStdString(outcome.channel),
                               QString::fromStdString(outcome.problem), outcome.attempts,
                               configuration, account);
    }
    const QString failure = QString::fromStdString(NoticeFailureText(outcomes));
    // Said, never more: the run goes on whatever the channels answered.
    if (!failure.isEmpty()) self->shell_.ShowStatus(failure);
    emit self->channelsDone(failure);
  });
}

void RunNotifier::SendToChannels(const NoticeChannels& channels, const RunNotice& notice,
                                 std::function<void(std::vector<ChannelOutcome>)> done) {
  // No marketplace cookie ever goes to a robot: a session of its own, empty; and no connect-to
  // override, so a robot is reached at its own address (the demo's mapping is for the market).
  Endpoints endpoints;
  endpoints.CaFile = caFile_;
  const std::int64_t nowMs = QDateTime::currentMSecsSinceEpoch();
  const int timeout = timeoutSeconds_;
  auto outcomes = std::make_shared<std::vector<ChannelOutcome>>();
  try {
    workers_.Start(
        [channels, notice, endpoints, nowMs, timeout, outcomes](std::stop_token stop) {
          SessionCookie none;
          HttpClient http(endpoints, none);
          *outcomes = SendNotice(channels, notice, http, nowMs, timeout, stop);
        },
        this, [outcomes, done = std::move(done)] { done(std::move(*outcomes)); });
  } catch (const std::system_error&) {
    done({ChannelOutcome{"通知", "系统资源不足，无法发送", 0}});
  }
}

}  // namespace orvanta::ui

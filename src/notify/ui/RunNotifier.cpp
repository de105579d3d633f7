#include "notify/ui/RunNotifier.h"

#include <QDateTime>
#include <QWidget>

#include "shell/AppState.h"
#include "shell/Shell.h"

namespace orvanta::ui {

RunNotifier::RunNotifier(Shell& shell, AppState& state)
    : QObject(&shell.Frame()), shell_(shell), state_(state) {
  setObjectName(QStringLiteral("RunNotifier"));
}

RunNotifier::~RunNotifier() {
  workers_.StopAll();
}

RunNotice RunNotifier::Compose(NoticeKind kind, const std::string& status) const {
  NoticeFacts facts;
  facts.kind = kind;
  facts.status = status;
  facts.configuration = state_.CurrentConfigName();
  facts.account = state_.market.login.Account();
  facts.localTime =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
  return ComposeNotice(facts);
}

void RunNotifier::Notify(NoticeKind kind, const std::string& status) {
  const RunNotice notice = Compose(kind, status);
  const QString title = QString::fromStdString(notice.title);
  const QString text = QString::fromStdString(notice.text);
  emit noticeSent(title, text);
  shell_.NotifyDesktop(title, text);
}

}  // namespace orvanta::ui

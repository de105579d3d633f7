#include "journal/ui/JournalResend.h"

#include <memory>
#include <optional>
#include <system_error>

#include "journal/ui/JournalWindow.h"
#include "shell/Dialogs.h"
#include "titles/TitleList.h"

namespace orvanta::ui {

QString ResendSummaryText(const ResendPlan& plan, size_t inList, size_t appended) {
  QString text =
      inList + appended == 0
          ? QStringLiteral("没有可重新发布的标题")
          : QStringLiteral("已选中 %1 个标题，下次开始发布时重新发布").arg(inList + appended);
  if (appended > 0) text += QStringLiteral("（其中 %1 个已添加到列表末尾）").arg(appended);
  if (plan.succeededLater > 0)
    text += QStringLiteral("；其中 %1 条之后已发布成功，已跳过").arg(plan.succeededLater);
  if (plan.otherAccount > 0)
    text += QStringLiteral("；%1 条属于其他账号，已拒绝").arg(plan.otherAccount);
  if (plan.notFailures > 0)
    text += QStringLiteral("；%1 条不是失败记录，未重新发布").arg(plan.notFailures);
  return text;
}

JournalResend::JournalResend(JournalWindow& window, JournalStore& store, TitleList& titles,
                             std::function<std::string()> account, std::function<bool()> runActive)
    : QObject(&window),
      window_(window),
      store_(store),
      titles_(titles),
      account_(std::move(account)),
      runActive_(std::move(runActive)) {
  connect(&window, &JournalWindow::resendRequested, this, &JournalResend::Start);
}

JournalResend::~JournalResend() {
  workers_.StopAll();
}

void JournalResend::End(const QString& text) {
  busy_ = false;
  window_.ShowStatusLine(text);
  emit finished(text);
}

void JournalResend::Start(const ResendChoice& choice) {
  if (busy_) {
    window_.ShowStatusLine(QStringLiteral("正在处理上一次重新发布，请稍候"));
    return;
  }
  if (runActive_ && runActive_()) {
    End(QStringLiteral("正在发布中，请先停止发布再重新发布"));
    return;
  }
  const std::string account = account_ ? account_() : std::string();
  if (account.empty()) {
    // Without a login the program cannot tell this account's entries from another's.
    End(QStringLiteral("请先登录账号，再重新发布失败的标题"));
    return;
  }
  busy_ = true;
  window_.ShowStatusLine(QStringLiteral("正在读取发布记录..."));
  struct Read {
    std::optional<DbResult<ResendPlan>> plan;
    size_t missing = 0;
  };
  auto read = std::make_shared<Read>();
  JournalStore* store = &store_;
  TitleList* titles = &titles_;
  try {
    workers_.Start(
        [store, titles, choice, account, read](std::stop_token stop) {
          read->plan = PlanResend(*store, choice, account, stop);
          if (read->plan->HasValue())
            read->missing = titles->TitlesNotInList(read->plan->Value().titles).size();
        },
        this,
        [this, read] {
          if (!read->plan || !read->plan->HasValue()) {
            End(QStringLiteral("读取发布记录失败：") +
                QString::fromStdString(read->plan ? DescribeForSeller(read->plan->Error())
                                                  : std::string("未能读取")));
            return;
          }
          Planned(std::make_shared<const ResendPlan>(std::move(read->plan->Value())),
                  read->missing);
        });
  } catch (const std::system_error&) {
    End(QStringLiteral("重新发布失败：无法启动读取线程"));
  }
}

void JournalResend::Planned(std::shared_ptr<const ResendPlan> planned, size_t missing) {
  const ResendPlan& plan = *planned;
  if (plan.otherAccount > 0) {
    ShowMessage(
        &window_, QStringLiteral("提示："),
        QStringLiteral("有 %1 条记录属于其他账号（%2），只能在登录该账号后重新发布，已拒绝。")
            .arg(plan.otherAccount)
            .arg(QString::fromStdString(plan.otherAccountName)));
  }
  if (plan.titles.empty()) {
    End(ResendSummaryText(plan, 0, 0));
    return;
  }
  bool append = false;
  if (missing > 0) {
    append = AskQuestion(
                 &window_, QStringLiteral("提示："),
                 QStringLiteral("有 %1 个标题已不在标题列表中，是否添加到标题列表末尾并重新发布？")
                     .arg(missing)) == QMessageBox::Yes;
  }
  // The question gave a run time to start: its selection must stay its own.
  if (runActive_ && runActive_()) {
    End(QStringLiteral("正在发布中，请先停止发布再重新发布"));
    return;
  }
  auto done = std::make_shared<TitleList::Resend>();
  TitleList* titles = &titles_;
  try {
    workers_.Start(
        [titles, planned, append, done](std::stop_token) {
          *done = titles->SelectForResend(planned->titles, append);
        },
        this,
        [this, planned, done] { End(ResendSummaryText(*planned, done->inList, done->appended)); });
  } catch (const std::system_error&) {
    End(QStringLiteral("重新发布失败：无法启动线程"));
  }
}

}  // namespace orvanta::ui

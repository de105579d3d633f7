#include "notify/ui/NotifySettingsPages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "notify/ui/NotifySettingsStore.h"
#include "notify/ui/RunNotifier.h"
#include "shell/NamedWidgets.h"

namespace orvanta::ui {
namespace {

QLineEdit* Edit(const char* name, QWidget* parent, const QString& hint, bool secret = false) {
  auto* edit = Named<QLineEdit>(name, parent);
  edit->setPlaceholderText(hint);
  if (secret) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

std::string Text(const QLineEdit* edit) {
  return edit->text().trimmed().toStdString();
}

}  // namespace

NotifySettingsPages::NotifySettingsPages(NotifySettingsStore& store, RunNotifier& notifier,
                                         QObject* parent)
    : QObject(parent), store_(store), notifier_(notifier) {}

QWidget* NotifySettingsPages::BuildPublishTab() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  coolDown_ = Named<QSpinBox>("冷却时间_编辑框", page);
  coolDown_->setRange(1, kMaxCoolDownMinutes);
  coolDown_->setSuffix(QStringLiteral(" 分钟"));
  form->addRow(QStringLiteral("平台要求验证后暂停："), coolDown_);
  auto* note = new QLabel(QStringLiteral("平台要求验证（滑块、验证码、访问受限）时发布暂停，冷却后试发一条；"
                                         "再次要求验证时冷却时间加倍，最长 6 小时。"
                                         "也可以在浏览器中完成验证后点击“继续发布”。"),
                          page);
  note->setWordWrap(true);
  form->addRow(note);
  if (desktop_) Fill(store_.Current());
  return page;
}

QWidget* NotifySettingsPages::BuildNotifyTab() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  desktop_ = Named<QCheckBox>("桌面通知_选择框", "发布暂停、冷却结束和发布结束时显示桌面通知", page);
  column->addWidget(desktop_);

  auto* robots = new QGroupBox(QStringLiteral("群机器人"), page);
  auto* robotForm = new QFormLayout(robots);
  wecom_ = Edit("企业微信地址_编辑框", robots,
                QStringLiteral("https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=…"));
  ding_ = Edit("钉钉地址_编辑框", robots,
               QStringLiteral("https://oapi.dingtalk.com/robot/send?access_token=…"));
  dingSecret_ = Edit("钉钉加签密钥_编辑框", robots, QStringLiteral("SEC…（机器人安全设置的加签）"), true);
  feishu_ = Edit("飞书地址_编辑框", robots,
                 QStringLiteral("https://open.feishu.cn/open-apis/bot/v2/hook/…"));
  feishuSecret_ = Edit("飞书签名密钥_编辑框", robots, QStringLiteral("签名校验的密钥"), true);
  robotForm->addRow(QStringLiteral("企业微信："), wecom_);
  robotForm->addRow(QStringLiteral("钉钉："), ding_);
  robotForm->addRow(QStringLiteral("钉钉加签："), dingSecret_);
  robotForm->addRow(QStringLiteral("飞书："), feishu_);
  robotForm->addRow(QStringLiteral("飞书签名："), feishuSecret_);
  column->addWidget(robots);

  auto* mail = new QGroupBox(QStringLiteral("电子邮件"), page);
  auto* mailForm = new QFormLayout(mail);
  smtpHost_ = Edit("邮件服务器_编辑框", mail, QStringLiteral("smtp.qq.com（留空则不发邮件）"));
  smtpPort_ = Named<QSpinBox>("邮件端口_编辑框", mail);
  smtpPort_->setRange(1, 65535);
  smtpTls_ = Named<QCheckBox>("邮件加密_选择框", "加密连接（SSL/TLS）", mail);
  smtpUser_ = Edit("邮件账户_编辑框", mail, QStringLiteral("登录邮件服务器的账户"));
  smtpPassword_ = Edit("邮件密码_编辑框", mail, QStringLiteral("授权码或密码"), true);
  from_ = Edit("发件人_编辑框", mail, QStringLiteral("name@example.com"));
  to_ = Edit("收件人_编辑框", mail, QStringLiteral("多个地址用分号隔开"));
  mailForm->addRow(QStringLiteral("服务器："), smtpHost_);
  mailForm->addRow(QStringLiteral("端口："), smtpPort_);
  mailForm->addRow(QString(), smtpTls_);
  mailForm->addRow(QStringLiteral("账户："), smtpUser_);
  mailForm->addRow(QStringLiteral("密码："), smtpPassword_);
  mailForm->addRow(QStringLiteral("发件人："), from_);
  mailForm->addRow(QStringLiteral("收件人："), to_);
  column->addWidget(mail);

  test_ = Named<QPushButton>("发送测试消息_按钮", "发送测试消息", page);
  answer_ = Named<QLabel>("测试结果_标签", "", page);
  answer_->setWordWrap(true);
  column->addWidget(test_, 0, Qt::AlignLeft);
  column->addWidget(answer_);
  auto* secrets = new QLabel(QStringLiteral("机器人地址、密钥和邮件密码只保存在系统的密码保管库中。"), page);
  secrets->setStyleSheet(QStringLiteral("color:#666;"));
  column->addWidget(secrets);
  column->addStretch(1);
  connect(test_, &QPushButton::clicked, this, &NotifySettingsPages::SendTest);
  Fill(store_.Current());
  return page;
}

void NotifySettingsPages::Fill(const NotifySettings& s) {
  if (coolDown_) coolDown_->setValue(s.coolDownMinutes);
  if (!desktop_) return;
  desktop_->setChecked(s.desktop);
  wecom_->setText(QString::fromStdString(s.wecomWebhook));
  ding_->setText(QString::fromStdString(s.dingWebhook));
  dingSecret_->setText(QString::fromStdString(s.dingSecret));
  feishu_->setText(QString::fromStdString(s.feishuWebhook));
  feishuSecret_->setText(QString::fromStdString(s.feishuSecret));
  smtpHost_->setText(QString::fromStdString(s.mail.host));
  smtpPort_->setValue(s.mail.port);
  smtpTls_->setChecked(s.mail.tls);
  smtpUser_->setText(QString::fromStdString(s.mail.user));
  smtpPassword_->setText(QString::fromStdString(s.mail.password));
  from_->setText(QString::fromStdString(s.mail.from));
  to_->setText(QString::fromStdString(s.mail.to));
}

NotifySettings NotifySettingsPages::Values() const {
  NotifySettings s = store_.Current();
  if (coolDown_) s.coolDownMinutes = coolDown_->value();
  if (!desktop_) return s;
  s.desktop = desktop_->isChecked();
  s.wecomWebhook = Text(wecom_);
  s.dingWebhook = Text(ding_);
  s.dingSecret = Text(dingSecret_);
  s.feishuWebhook = Text(feishu_);
  s.feishuSecret = Text(feishuSecret_);
  s.mail.host = Text(smtpHost_);
  s.mail.port = smtpPort_->value();
  s.mail.tls = smtpTls_->isChecked();
  s.mail.user = Text(smtpUser_);
  s.mail.password = smtpPassword_->text().toStdString();  // a password keeps its blanks
  s.mail.from = Text(from_);
  s.mail.to = Text(to_);
  return s;
}

void NotifySettingsPages::Save(std::function<void(const QString& problem)> done) {
  store_.Save(Values(), [done = std::move(done)](bool ok) {
    if (done) {
      done(ok ? QString()
              : QStringLiteral("系统没有可用的密码保管库，通知设置只在本次运行中有效"));
    }
  });
}

void NotifySettingsPages::SendTest() {
  const NoticeChannels channels = Values().Channels();
  if (channels.Empty()) {
    answer_->setText(QStringLiteral("请先填写机器人地址或邮件服务器"));
    return;
  }
  test_->setEnabled(false);
  answer_->setText(QStringLiteral("正在发送..."));
  const RunNotice notice = notifier_.Compose(NoticeKind::kRunEnded, "这是一条测试消息");
  QPointer<NotifySettingsPages> self(this);
  notifier_.SendToChannels(channels, notice, [self](std::vector<ChannelOutcome> outcomes) {
    if (!self) return;
    QStringList lines;
    for (const ChannelOutcome& o : outcomes) {
      lines << QString::fromStdString(o.channel) + QStringLiteral("：") +
                   (o.problem.empty() ? QStringLiteral("发送成功")
                                      : QString::fromStdString(o.problem));
    }
    if (self->answer_) self->answer_->setText(lines.join(QLatin1Char('\n')));
    if (self->test_) self->test_->setEnabled(true);
  });
}

}  // namespace orvanta::ui

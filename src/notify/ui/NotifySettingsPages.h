// The tabs "发布" (the first cool-down after a verification) and "通知" (desktop notification,
// group robots, e-mail, and "发送测试消息") of the window "设置". They edit the
// NotifySettingsStore: shown as it holds them when the window opens, written by Save (the
// window's 保存). The test message goes out with the values as typed, so a seller can try a
// robot before saving it, and its answer stands under the button.
//
// Secrets (signing secrets, the SMTP password) are typed into password fields; they live in the
// keyring only.
//
// Object names: `冷却时间_编辑框`, `桌面通知_选择框`, `企业微信地址_编辑框`, `钉钉地址_编辑框`,
// `钉钉加签密钥_编辑框`, `飞书地址_编辑框`, `飞书签名密钥_编辑框`, `邮件服务器_编辑框`,
// `邮件端口_编辑框`, `邮件加密_选择框`, `邮件账户_编辑框`, `邮件密码_编辑框`, `发件人_编辑框`,
// `收件人_编辑框`, `发送测试消息_按钮`, `测试结果_标签`.
//
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include "notify/NotifySettings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

namespace orvanta::ui {

class NotifySettingsStore;
class RunNotifier;

class NotifySettingsPages final : public QObject {
  Q_OBJECT
 public:
  // `store` and `notifier` must outlive the pages (they belong to the main window).
  NotifySettingsPages(NotifySettingsStore& store, RunNotifier& notifier, QObject* parent);

  [[nodiscard]] QWidget* BuildPublishTab();
  [[nodiscard]] QWidget* BuildNotifyTab();
  [[nodiscard]] NotifySettings Values() const;
  // Writes the values; `done(message)` with an empty message on success.
  void Save(std::function<void(const QString& problem)> done);

 private:
  void Fill(const NotifySettings& s);
  void SendTest();

  NotifySettingsStore& store_;
  RunNotifier& notifier_;
  QSpinBox* coolDown_ = nullptr;
  QCheckBox* desktop_ = nullptr;
  QLineEdit* wecom_ = nullptr;
  QLineEdit* ding_ = nullptr;
  QLineEdit* dingSecret_ = nullptr;
  QLineEdit* feishu_ = nullptr;
  QLineEdit* feishuSecret_ = nullptr;
  QLineEdit* smtpHost_ = nullptr;
  QSpinBox* smtpPort_ = nullptr;
  QCheckBox* smtpTls_ = nullptr;
  QLineEdit* smtpUser_ = nullptr;
  QLineEdit* smtpPassword_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLineEdit* to_ = nullptr;
  QPushButton* test_ = nullptr;
  QLabel* answer_ = nullptr;
};

}  // namespace orvanta::ui

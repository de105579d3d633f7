// 设置 → 发布 and 设置 → 通知 through the real program: the tabs show what the keyring holds,
// "发送测试消息" sends the values as typed to a robot (a stand-in on 127.0.0.1 that checks the
// 钉钉 signature) and shows each channel's answer, and 保存 keeps the secrets in the keyring only,
// where the run's cool-down reads them.
#include <httplib.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <map>
#include <thread>

#include "market/ui/MarketUi.h"
#include "market/ui/PasswordVault.h"
#include "notify/ChannelMessage.h"
#include "notify/NotifySettings.h"
#include "notify/ui/NotifySettingsStore.h"
#include "publish/ui/PublishRun.h"
#include "settings/ui/SettingsWindow.h"
#include "support/TempDir.h"
#include "support/ui/MemoryVault.h"
#include "ui/program_support.h"

using orvanta::testing::MemoryVault;
using orvanta::testing::Program;
using orvanta::testing::TempDir;
using namespace orvanta;
using namespace orvanta::ui;

namespace {

// A 钉钉 robot: ok only for a message signed with `secret`.
class DingStandIn {
 public:
  explicit DingStandIn(std::string secret) : secret_(std::move(secret)) {
    server_.Post("/robot/send", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string ts = req.get_param_value("timestamp");
      const bool signedWell =
          !ts.empty() && req.get_param_value("sign") == HmacSha256Base64(secret_, ts + "\n" + secret_);
      res.set_content(signedWell ? R"({"errcode":0,"errmsg":"ok"})"
                                 : R"({"errcode":310000,"errmsg":"sign not match"})",
                      "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~DingStandIn() {
    server_.stop();
    thread_.join();
  }
  QString Url() const {
    return QStringLiteral("http://127.0.0.1:%1/robot/send?access_token=tok").arg(port_);
  }

 private:
  std::string secret_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace

class NotifySettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void theTestMessageShowsTheAnswerAndTheSecretsStayInTheKeyring();
};

void NotifySettingsTest::theTestMessageShowsTheAnswerAndTheSecretsStayInTheKeyring() {
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  Program p(dir);
  QVERIFY(p.Start());
  auto vault = std::make_shared<MemoryVault>();
  p.startup->Parts().market->SetPasswordVault(vault);
  DingStandIn robot("SECdemo-secret");

  p.Find<QToolButton>("设置_按钮")->click();
  auto* window = p.Window().findChild<SettingsWindow*>(QStringLiteral("设置_窗口"));
  QVERIFY(window && window->isVisible());
  auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("设置_选择夹"));
  QStringList names;
  for (int i = 0; i < tabs->count(); ++i) names << tabs->tabText(i);
  QVERIFY(names.contains(QStringLiteral("发布")) && names.contains(QStringLiteral("通知")));
  auto find = [window](const char* name) {
    return window->findChild<QWidget*>(QString::fromUtf8(name));
  };
  auto* coolDown = qobject_cast<QSpinBox*>(find("冷却时间_编辑框"));
  QCOMPARE(coolDown->value(), 30);
  auto* secret = qobject_cast<QLineEdit*>(find("钉钉加签密钥_编辑框"));
  QCOMPARE(secret->echoMode(), QLineEdit::Password);
  auto* answer = qobject_cast<QLabel*>(find("测试结果_标签"));
  auto* test = qobject_cast<QPushButton*>(find("发送测试消息_按钮"));

  // Nothing set: said, nothing sent.
  test->click();
  QCOMPARE(answer->text(), QStringLiteral("请先填写机器人地址或邮件服务器"));
  // A wrong secret: the robot's own refusal; the right one: sent.
  qobject_cast<QLineEdit*>(find("钉钉地址_编辑框"))->setText(robot.Url());
  secret->setText(QStringLiteral("wrong"));
  test->click();
  QTRY_COMPARE_WITH_TIMEOUT(answer->text(), QStringLiteral("钉钉：服务器拒绝：sign not match"),
                            20000);
  QTRY_VERIFY(test->isEnabled());
  secret->setText(QStringLiteral("SECdemo-secret"));
  test->click();
  QTRY_COMPARE_WITH_TIMEOUT(answer->text(), QStringLiteral("钉钉：发送成功"), 20000);

  coolDown->setValue(45);
  window->findChild<QPushButton*>(QStringLiteral("保存设置_按钮"))->click();
  QTRY_VERIFY(vault->entries.count(QString::fromLatin1(kNotifySettingsKey)) == 1);
  const NotifySettings kept =
      NotifySettingsFromJson(vault->entries[QString::fromLatin1(kNotifySettingsKey)].toStdString());
  QCOMPARE(kept.dingSecret, std::string("SECdemo-secret"));
  QCOMPARE(kept.coolDownMinutes, 45);
  // The run's next tick reads the saved cool-down.
  QCOMPARE(p.startup->Parts().run->Settings().coolDown, std::chrono::minutes(45));
  // The secret is nowhere in the configuration database.
  QCOMPARE(orvanta::testing::ReadFileBytes(dir.Path() + "/dat.db").find("SECdemo-secret"),
           std::string::npos);
}

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Orvanta"));
  NotifySettingsTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "notify_settings_test.moc"

// The window "设置" through the real program and on its own: the status bar's button opens it,
// fields are judged as they are typed, a save edits endpoints.ini in place and takes effect at
// once where the program can; the offer tools refuse without a portal and offer the window; the
// command line's values stay read-only; a failed save keeps what was typed; the demo keeps its
// own file.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

#include "app/EndpointsAtStart.h"
#include "demo_market/DemoMarket.h"
#include "settings/ui/SettingsWindow.h"
#include "app/AppState.h"
#include "shell/DemoFolders.h"
#include "shell/Dialogs.h"
#include "support/TempDir.h"
#include "tools/ui/OfferManagePanel.h"
#include "ui/program_support.h"

using orvanta::AppState;
using orvanta::Endpoints;
using orvanta::testing::Program;
using orvanta::testing::ReadFileBytes;
using orvanta::testing::TempDir;
using namespace orvanta::ui;

namespace {

// Finds an input by its on-screen label, since the window names each box after its label plus a
// suffix. findChild gives null for a label that matches nothing and callers use the result
// directly, so the labels must match exactly.
QLineEdit* Edit(QWidget& w, const char* label) {
  return w.findChild<QLineEdit*>(QString::fromUtf8(label) + QStringLiteral("_编辑框"));
}
QString Note(QWidget& w, const char* label) {
  auto* note = w.findChild<QLabel*>(QString::fromUtf8(label) + QStringLiteral("_提示"));
  return note ? note->text() : QStringLiteral("<none>");
}
QPushButton* SaveButton(QWidget& w) {
  return w.findChild<QPushButton*>(QStringLiteral("保存设置_按钮"));
}
// Null means that no settings window lives under the main window, which is how the first test
// recognises that a save has closed it.
SettingsWindow* OpenWindow(QWidget& mainWindow) {
  return mainWindow.findChild<SettingsWindow*>(QStringLiteral("设置_窗口"));
}

// Adds 1 for each recorded request whose path is exactly the ping path; other traffic to the demo
// market does not count.
int Pings(const orvanta::demo::DemoMarket& market) {
  int n = 0;
  for (const auto& r : market.Requests()) n += r.path == "/ping/RPC2";
  return n;
}

}  // namespace

// Each test builds its own folder and state. What outlives a test is the message hooks and the
// demo folder, so tests using those clear them before relying on them.
class SettingsWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void toolsRefuseWithoutAPortalAndTheSavedPortalWorksAtOnce();
  void fieldsAreJudgedAsTyped();
  void commandLineValuesStayAndRestartFieldsSaySo();
  void aFailedSaveKeepsWhatWasTypedAndSaysWhy();
  void theDemoKeepsItsOwnFile();
};

// A seller with no portal pings: nothing is sent, no row changes, the question offers the window;
// the window, opened from there, saves the portal, and the next ping goes out without a restart.
void SettingsWindowTest::toolsRefuseWithoutAPortalAndTheSavedPortalWorksAtOnce() {
  orvanta::demo::DemoMarket market;
  QVERIFY(market.Start());
  TempDir dir;
  QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
  // The comment line and the unknown key are there to be preserved: the whole file is compared
  // after the save.
  const std::string file = dir.Write("endpoints.ini", "; mine\n[Endpoints]\nOwnKey=1\n");
  Program p(dir);
  p.state.endpoints = orvanta::demo::DemoEndpoints(market);
  // Only the portal is blanked; the other hosts keep pointing at the demo market, so the missing
  // portal is what the refusal is about.
  p.state.endpoints.PortalHost.clear();
  p.state.endpoints.PortalDomain.clear();
  p.state.endpointSettings.SetSources({file, Endpoints{}, {}});
  QVERIFY(p.Start());

  auto* panel = p.Find<OfferManagePanel>("信息管理_面板");
  QVERIFY(panel);
  const std::string page = "http://" + p.state.endpoints.MarketplaceOfferHost + "/offer/7.html";
  panel->List().AppendNew({{"7", "胶水", "d", page}});
  // With the row ticked, an empty selection cannot be the reason that nothing is sent.
  panel->List().SetTicked(panel->List().Keys()[0], true);
  // Requests made during start-up must not count towards the zero expected below.
  market.ClearRecord();

  // Drops texts shown so far, so exactly one is left to count. The answer has to be set before the
  // click, because the question is asked and answered inside click().
  orvanta::ui::testing::TakeShownTexts();
  orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
  p.Find<QPushButton>("把信息推送到百度_按钮")->click();
  const QStringList asked = orvanta::ui::testing::TakeShownTexts();
  QCOMPARE(asked.size(), 1);
  QVERIFY2(asked[0].startsWith(QStringLiteral("未设置门户网站主机和门户网站域名，请在“设置”中填写")),
           qPrintable(asked[0]));
  SettingsWindow* window = OpenWindow(p.Window());
  QVERIFY(window && window->isVisible());
  QTest::qWait(600);  // a ping that went out would have been answered by now
  QCOMPARE(market.Requests().size(), size_t{0});
  QCOMPARE(panel->List().Rows()[0].result, std::string());
  QCOMPARE(p.Find<QLabel>("状态条_2")->text(),
           QStringLiteral("未设置门户网站主机和门户网站域名，请在“设置”中填写"));

  // The status bar's button brings the same window forward.
  p.Find<QToolButton>("设置_按钮")->click();
  QCOMPARE(OpenWindow(p.Window()), window);

  QVERIFY(SaveButton(*window)->isEnabled());  // an empty portal may be saved
  Edit(*window, "门户网站主机")->setText(QString::fromUtf8(orvanta::demo::kDemoPortalHost));
  Edit(*window, "门户网站域名")->setText(QString::fromUtf8(orvanta::demo::kDemoPortalDomain));
  SaveButton(*window)->click();
  // The save finishes after click() has returned, so the closing is polled for.
  QTRY_VERIFY(!OpenWindow(p.Window()));
  QCOMPARE(p.Find<QLabel>("状态条_2")->text(), QStringLiteral("设置已保存并生效"));
  // Only the two typed keys are added, at the end of the section; the fields left alone are not
  // written out.
  QCOMPARE(ReadFileBytes(file), std::string("; mine\n[Endpoints]\nOwnKey=1\n"
                                            "PortalHost=portal.demo.test\nPortalDomain=demo.test\n"));

  p.Find<QPushButton>("把信息推送到百度_按钮")->click();
  QTRY_COMPARE_WITH_TIMEOUT(panel->List().Rows()[0].result, std::string("推送百度成功"), 10000);
  // One ping, not two: the push refused earlier is not sent later on its own once the portal is
  // known.
  QCOMPARE(Pings(market), 1);
}

void SettingsWindowTest::fieldsAreJudgedAsTyped() {
  AppState state;
  TempDir dir;
  state.ProgramDirectory = dir.Path();
  SettingsWindow window(state.endpointSettings, state.ProgramDirectory, state.demoMode);
  struct Case {
    const char* field;
    QString typed;
    QString note;
    bool saves;
  };
  const Case cases[] = {
      {"门户网站主机", "portal.example.com:8080", "", true},
      {"门户网站主机", "", "未设置：信息管理的删除、更新、推送和收录查询不能使用", true},
      {"门户网站主机", "http://portal.example.com", "只填主机名，不要带“http://”等协议头", false},
      {"门户网站主机", "portal.example.com/member", "只填主机名，不要带路径或参数（“/”及其后的部分）",
       false},
      {"门户网站主机", "portal example.com", "不能含有空格", false},
      {"门户网站主机", "portal.example.com:65536", "端口必须是 1 到 65535 之间的数字", false},
      // A Chinese name, and what an input method types: full-width stop and colon.
      {"门户网站主机", "例子.中国", "将保存为：xn--fsqu00a.xn--fiqs8s", true},
      {"门户网站主机", "portal。example。com：8080", "将保存为：portal.example.com:8080", true},
      {"门户网站域名", "example.com:80", "域名不能带端口", false},
      {"百度推送主机", "", "不能为空（默认：ping.baidu.com）", false},
      {"更新地址", "ftp://update.example.com/", "只支持 http:// 或 https:// 地址", false},
      {"更新地址", "https://update.example.com/v.json", "", true},
  };
  for (const Case& c : cases) {
    QLineEdit* edit = Edit(window, c.field);
    const QString before = edit->text();
    edit->setText(c.typed);
    QCOMPARE(Note(window, c.field), c.note);
    QCOMPARE(SaveButton(window)->isEnabled(), c.saves);
    edit->setText(before);
  }
  // What is saved is the converted name.
  QSignalSpy saved(&window, &SettingsWindow::saved);
  Edit(window, "门户网站主机")->setText(QStringLiteral("例子.中国"));
  window.Save();
  QVERIFY(saved.wait(5000));
  QCOMPARE(state.endpointSettings.Effective(state.endpoints).PortalHost,
           std::string("xn--fsqu00a.xn--fiqs8s"));
  QVERIFY(ReadFileBytes(dir.File("endpoints.ini")).find("PortalHost=xn--fsqu00a.xn--fiqs8s\n") !=
          std::string::npos);
}

void SettingsWindowTest::commandLineValuesStayAndRestartFieldsSaySo() {
  TempDir dir;
  const std::string file =
      dir.Write("endpoints.ini", "[Endpoints]\nPortalHost=file.example\nBaiduPingHost=ping.file\n");
  AppState state;
  state.ProgramDirectory = dir.Path();
  LoadEndpointsAtStart(state, {"orvanta", "--PortalHost=cli.example"});
  QCOMPARE(state.endpoints.PortalHost, std::string("cli.example"));
  SettingsWindow window(state.endpointSettings, state.ProgramDirectory, state.demoMode);
  QLineEdit* portal = Edit(window, "门户网站主机");
  QCOMPARE(portal->text(), QStringLiteral("cli.example"));
  QVERIFY(portal->isReadOnly());
  QVERIFY(Note(window, "门户网站主机").startsWith(QStringLiteral("命令行已指定")));
  QCOMPARE(Edit(window, "百度推送主机")->text(), QStringLiteral("ping.file"));
  // Only what is copied at start waits for a restart; the command line's fields change nothing.
  QVERIFY(window.findChild<QLabel*>(QStringLiteral("发布信息主机_生效提示")));
  QVERIFY(window.findChild<QLabel*>(QStringLiteral("更新地址_生效提示")));
  QVERIFY(!window.findChild<QLabel*>(QStringLiteral("百度推送主机_生效提示")));

  QSignalSpy saved(&window, &SettingsWindow::saved);
  Edit(window, "百度推送主机")->setText(QStringLiteral("ping.new"));
  Edit(window, "发布信息主机")->setText(QStringLiteral("offer.new"));
  window.Save();
  QVERIFY(saved.wait(5000));
  QCOMPARE(saved[0][0].toString(), QStringLiteral("设置已保存；发布信息主机重启后生效"));
  QCOMPARE(ReadFileBytes(file), std::string("[Endpoints]\nPortalHost=file.example\n"
                                            "BaiduPingHost=ping.new\n"
                                            "MarketplaceOfferHost=offer.new\n"));
  const Endpoints now = state.endpointSettings.Effective(state.endpoints);
  QCOMPARE(now.PortalHost, std::string("cli.example"));
  QCOMPARE(now.BaiduPingHost, std::string("ping.new"));
  QCOMPARE(now.MarketplaceOfferHost, std::string("offer.1688.com"));
}

void SettingsWindowTest::aFailedSaveKeepsWhatWasTypedAndSaysWhy() {
  TempDir dir;
  AppState state;
  state.endpointSettings.SetSources({dir.File("gone/endpoints.ini"), Endpoints{}, {}});
  SettingsWindow window(state.endpointSettings, state.ProgramDirectory, state.demoMode);
  window.show();
  Edit(window, "门户网站主机")->setText(QStringLiteral("portal.example.com"));
  orvanta::ui::testing::SuppressMessages(true);
  orvanta::ui::testing::TakeShownTexts();
  window.Save();
  QStringList shown;
  QTRY_VERIFY((shown += orvanta::ui::testing::TakeShownTexts(), !shown.isEmpty()));
  QCOMPARE(shown[0], QStringLiteral("设置没有保存：无法在文件夹 ") +
                         QString::fromStdString(dir.File("gone")) +
                         QStringLiteral(" 中写入（文件夹不存在）\n\n填写的内容仍在窗口中，可以稍后再保存。"));
  QVERIFY(window.isVisible());
  QCOMPARE(Edit(window, "门户网站主机")->text(), QStringLiteral("portal.example.com"));
  QVERIFY(SaveButton(window)->isEnabled());
  QCOMPARE(state.endpointSettings.Effective(state.endpoints).PortalHost, std::string());
}

void SettingsWindowTest::theDemoKeepsItsOwnFile() {
  TempDir dir;
  const std::string real = dir.Write("endpoints.ini", "[Endpoints]\nPortalHost=real.example\n");
  AppState state;
  state.ProgramDirectory = dir.Path();
  state.demoMode = true;
  QDir(DemoDirectory()).removeRecursively();
  LoadEndpointsAtStart(state, {"orvanta", "--demo"});
  const std::string demoFile = (DemoDirectory() + QStringLiteral("/endpoints.ini")).toStdString();
  QCOMPARE(state.endpoints.PortalHost, std::string(orvanta::demo::kDemoPortalHost));
  QVERIFY(ReadFileBytes(demoFile).find("PortalHost=portal.demo.test") != std::string::npos);

  SettingsWindow window(state.endpointSettings, state.ProgramDirectory, state.demoMode);
  QCOMPARE(window.FilePath(), demoFile);
  QCOMPARE(Edit(window, "更新地址")->text(),
           QString::fromStdString(DemoDefaultEndpoints().UpdateServiceUrl));
  QSignalSpy saved(&window, &SettingsWindow::saved);
  Edit(window, "门户网站主机")->setText(QStringLiteral("portal2.demo.test"));
  window.Save();
  QVERIFY(saved.wait(5000));
  QVERIFY(ReadFileBytes(demoFile).find("PortalHost=portal2.demo.test") != std::string::npos);
  QCOMPARE(ReadFileBytes(real), std::string("[Endpoints]\nPortalHost=real.example\n"));
  // The next demo start reads what the demo saved.
  AppState next;
  next.demoMode = true;
  LoadEndpointsAtStart(next, {"orvanta", "--demo"});
  QCOMPARE(next.endpoints.PortalHost, std::string("portal2.demo.test"));
  QDir(DemoDirectory()).removeRecursively();
}

// A main of its own, because test mode has to be on before any standard path is asked for; it
// moves those paths away from the user's real folders. The application name is part of some of
// them, so it is set before the tests run.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Orvanta"));
  SettingsWindowTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "settings_window_test.moc"

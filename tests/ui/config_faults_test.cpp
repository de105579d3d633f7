// Saving through the real program onto a disk that refuses: dat.db write-protected, and a disk
// that fills up during the save. The status bar says "保存配置失败！", the window is usable
// again, the configuration keeps its old values and the file stays whole; once the disk is back,
// the same save goes through.
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "config/ui/ConfigUi.h"
#include "support/FaultVfs.h"
#include "support/TempDir.h"

using namespace orvanta;
using namespace orvanta::ui;

class ConfigFaultsTest : public QObject {
  Q_OBJECT

  std::vector<std::string> Stored(AppState& state) {
    std::vector<std::string> values;
    for (const auto& row : state.configStore->ReadComponents()) {
      values.push_back(state.configStore->ReadComponentValue("默认配置", row.组件名称).组件对应值);
    }
    return values;
  }
  // Clicks 保存配置_按钮 and waits for the save's end; its result.
  bool SaveByButton(MainWindow& window) {
    ConfigUi* config = ConfigUi::Of(window);
    QSignalSpy saved(config, &ConfigUi::saveFinished);
    window.findChild<QPushButton*>(QStringLiteral("保存配置_按钮"))->click();
    return saved.wait(20000) && saved.at(0).at(0).toBool();
  }

 private slots:
  void aRefusedSaveKeepsTheOldValuesAndTheProgramGoesOn_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("failWrite");
    QTest::newRow("dat.db write-protected") << true << 0;
    QTest::newRow("disk full at the first write") << false << 1;
    QTest::newRow("disk full in the middle of the save") << false << 6;
  }
  void aRefusedSaveKeepsTheOldValuesAndTheProgramGoesOn() {
    QFETCH(bool, readOnly);
    QFETCH(int, failWrite);
    orvanta::testing::TempDir dir;
    QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
    AppState state;
    state.ProgramDirectory = dir.Path();
    state.configStore = std::make_unique<ConfigStore>(dir.Path());
    Startup startup(state, StartupTimings{1, 1, 10, 1});
    QSignalSpy started(&startup, &Startup::finished);
    startup.Begin();
    QVERIFY(started.wait(20000));
    MainWindow& window = *startup.Window();
    QTRY_VERIFY(!ConfigUi::Of(window)->TitleLoadRunning());

    const std::vector<std::string> before = Stored(state);
    state.titleList.AppendTitle("故障时加入的标题");  // a change the save would write
    {
      orvanta::testing::FaultVfs vfs;
      vfs.SetReadOnly(readOnly);
      vfs.FailWritesFrom(failWrite);
      QVERIFY(!SaveByButton(window));
    }
    QCOMPARE(window.StatusText(2), QStringLiteral("保存配置失败！"));
    QTRY_VERIFY(window.Tabs()->isEnabled());  // the window is usable again
    QVERIFY(!state.SaveInProgress.load());
    QVERIFY(Stored(state) == before);
    QCOMPARE(orvanta::testing::IntegrityCheck(state.configStore->DatabasePath()),
             std::string("ok"));

    // The disk is back: the same save goes through and keeps the new title.
    QVERIFY(SaveByButton(window));
    QCOMPARE(window.StatusText(2), QStringLiteral("保存配置成功！"));
    QVERIFY(Stored(state) != before);
  }
};

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  ConfigFaultsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "config_faults_test.moc"

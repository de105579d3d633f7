// Saving through the real program onto a disk that refuses: dat.db write-protected, and a disk
// that fills up during the save. The status bar says "保存配置失败！", the window is usable
// again, the configuration keeps its old values and the file stays whole; once the disk is back,
// the same save goes through. A save asked for before switching to another configuration that
// fails loads nothing and says so.
#include <QPushButton>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "app/AppState.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "app/Startup.h"
#include "config/ConfigSave.h"
#include "config/ui/ConfigManagerWindow.h"
#include "config/ui/ConfigUi.h"
#include "support/FaultVfs.h"
#include "support/TempDir.h"
#include "titles/TitleList.h"
#include "ui/program_support.h"

using namespace orvanta;
using namespace orvanta::ui;

class ConfigFaultsTest : public QObject {
  Q_OBJECT

  std::vector<std::string> Stored(AppState& state) {
    std::vector<std::string> values;
    for (const auto& row : state.configStore->ReadComponents().Value()) {
      values.push_back(state.configStore->ReadComponentValue("默认配置", row.组件名称)->组件对应值);
    }
    return values;
  }
  // Clicks 保存配置_按钮 and waits for the save's end; its result.
  bool SaveByButton(Startup& startup) {
    MainWindow& window = *startup.Window();
    QSignalSpy saved(startup.Parts().config, &ConfigUi::saveFinished);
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
    QTRY_VERIFY(startup.Parts().config->LoadSettled());

    const std::vector<std::string> before = Stored(state);
    state.titleList.AppendTitle("故障时加入的标题");  // a change the save would write
    {
      orvanta::testing::FaultVfs vfs;
      vfs.SetReadOnly(readOnly);
      vfs.FailWritesFrom(failWrite);
      QVERIFY(!SaveByButton(startup));
    }
    QCOMPARE(window.StatusText(2), QStringLiteral("保存配置失败！"));
    QTRY_VERIFY(window.Tabs()->isEnabled());  // the window is usable again
    QVERIFY(!state.SaveInProgress.load());
    QVERIFY(Stored(state) == before);
    QCOMPARE(orvanta::testing::IntegrityCheck(state.configStore->DatabasePath()),
             std::string("ok"));

    // The disk is back: the same save goes through and keeps the new title.
    QVERIFY(SaveByButton(startup));
    QCOMPARE(window.StatusText(2), QStringLiteral("保存配置成功！"));
    QVERIFY(Stored(state) != before);
  }

  void aFailedSaveBeforeASwitchLoadsNothingAndSaysSo() {
    orvanta::testing::TempDir dir;
    QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
    {
      ConfigStore store(dir.Path());
      SaveSources none;
      none.currentConfigName = "默认配置";
      QVERIFY(SaveConfigurationValuesAs(store, "第二", none).HasValue());
      QVERIFY(store.MarkCurrentConfig(store.ConfigIdByName("默认配置").Value()));
    }
    orvanta::testing::Program p(dir);
    QVERIFY(p.Start());
    MainWindow& window = p.Window();
    const std::vector<std::string> before = Stored(p.state);
    (void)p.state.titleList.AppendTitle("切换前加的标题");
    auto switchToSecond = [&] {
      ui::testing::TakeShownTexts();
      ui::testing::SetNextAnswer(QMessageBox::Yes);  // 是否先保存当前配置？
      ConfigManagerWindow m(*p.Config(), ConfigManagerMode::k导入配置, &window);
      if (!orvanta::testing::WaitUntil([&] { return m.ListReady(); }, 20000)) return false;
      auto* list = m.findChild<QTreeWidget*>(QStringLiteral("配置_超级列表框"));
      list->setCurrentItem(list->findItems(QStringLiteral("第二"), Qt::MatchExactly).front());
      QSignalSpy saved(p.Config(), &ConfigUi::saveFinished);
      m.LoadSelected();
      return saved.wait(20000) && saved.at(0).at(0).toBool();
    };
    {
      orvanta::testing::FaultVfs vfs;
      vfs.SetReadOnly(true);
      QVERIFY(!switchToSecond());
    }
    QTRY_VERIFY(window.Tabs()->isEnabled());
    QVERIFY(!p.TitleLoading());
    const QStringList shown = ui::testing::TakeShownTexts();
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[1].startsWith(QStringLiteral("保存配置失败，没有载入所选配置")));
    QCOMPARE(window.StatusText(2), QStringLiteral("保存配置失败！"));
    QCOMPARE(p.state.CurrentConfigName(), std::string("默认配置"));
    QCOMPARE(p.state.titleList.Title(5), std::string("切换前加的标题"));
    QVERIFY(p.Config()->HasUnsavedChanges());
    QVERIFY(Stored(p.state) == before);

    // The disk is back: the same answer saves, then switches.
    QVERIFY(switchToSecond());
    QTRY_VERIFY(p.state.CurrentConfigName() == "第二" && !p.TitleLoading());
    QVERIFY(p.state.configStore->EffectiveValue("默认配置", "标题列表框")
                .Value()
                .find("切换前加的标题") != std::string::npos);
  }
};

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  ConfigFaultsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "config_faults_test.moc"

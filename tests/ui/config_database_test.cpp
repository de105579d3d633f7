// The window side of dat.db's state: a file of a newer program loads as usual, but every save
// (button or close) says why it cannot write and leaves the file alone, and a close keeps the
// window so the seller decides; a configuration that cannot be read whole loads under no name,
// says so, and a later save asks for a new name instead of writing over it; a load while another
// writer holds the file (a journal being upgraded) leaves the window and the configuration
// manager answering, and loads whole once the file is free.
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>

#include "config/ConfigSchema.h"
#include "config/ui/ConfigManagerWindow.h"
#include "platform/Database.h"
#include "shell/Dialogs.h"
#include "support/RawSql.h"
#include "support/TempDir.h"
#include "ui/program_support.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::Program;
using orvanta::testing::TempDir;

class ConfigDatabaseTest : public QObject {
  Q_OBJECT

 private slots:
  void aNewerFileLoadsButEverySaveIsRefusedAndTheFileIsUntouched() {
    TempDir dir;
    QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
    const std::string path = dir.File("dat.db");
    QVERIFY(orvanta::testing::ExecuteSql(
        path, "PRAGMA user_version = " + std::to_string(ConfigSchemaVersion() + 1)));
    const std::string before = orvanta::testing::ReadFileBytes(path);
    const auto written = std::filesystem::last_write_time(path);

    Program p(dir);
    QVERIFY(p.state.configStore->WriteRefusal() != "");
    QVERIFY(p.Start());
    QCOMPARE(p.Window().StatusText(1), QStringLiteral("当前配置：默认配置"));
    QVERIFY(p.state.titleList.RowCount() > 0);

    orvanta::ui::testing::SuppressMessages(true);
    (void)orvanta::ui::testing::TakeShownTexts();
    (void)p.state.titleList.AppendTitle("改动");
    QSignalSpy saved(p.Config(), &ConfigUi::saveFinished);
    p.Find<QPushButton>("保存配置_按钮")->click();
    QStringList shown = orvanta::ui::testing::TakeShownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].contains(QStringLiteral("较新版本")));
    QCOMPARE(saved.count(), 0);  // nothing started
    QVERIFY(!p.state.SaveInProgress.load());

    // "是" to the close question: refused the same way, and the window stays.
    QSignalSpy ended(&p.Window(), &MainWindow::closeAccepted);
    orvanta::ui::testing::SetNextAnswer(QMessageBox::Yes);
    p.Window().close();
    shown = orvanta::ui::testing::TakeShownTexts();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], QStringLiteral("是否保存配置信息？"));
    QVERIFY(shown[1].contains(QStringLiteral("较新版本")));
    QCOMPARE(ended.count(), 0);
    QVERIFY(p.Window().Tabs()->isEnabled());

    QCOMPARE(orvanta::testing::ReadFileBytes(path), before);
    QVERIFY(std::filesystem::last_write_time(path) == written);
  }

  void aConfigurationThatCannotBeReadWholeLoadsUnderNoName() {
    TempDir dir;
    QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
    // The configuration list reads, its values do not.
    QVERIFY(orvanta::testing::ExecuteSql(dir.File("dat.db"), "DROP VIEW 配置视图表"));
    Program p(dir);
    QVERIFY(p.Start());
    QTRY_VERIFY(p.Window().StatusText(2).startsWith(QStringLiteral("读取配置失败，没有载入配置")));
    QCOMPARE(p.Window().StatusText(1), QStringLiteral("当前配置：* 未保存"));
    QVERIFY(p.state.CurrentConfigName().empty());
    // The mark stays where it was: the next start tries the same configuration again.
    QCOMPARE(p.state.configStore->CurrentConfigId().Value(), 1);
  }

  void aLoadWhileAnotherWriterHoldsTheFileWaitsOffTheWindow() {
    TempDir dir;
    QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
    Program p(dir);
    QVERIFY(p.Start());
    const QString loaded = p.Window().StatusText(1);
    const size_t rows = p.state.titleList.RowCount();

    auto other = Database::Open(dir.File("dat.db"), Database::Access::kReadWrite);
    QVERIFY(other.HasValue());
    QVERIFY(other->Execute("BEGIN EXCLUSIVE"));
    // The load's reads wait on the loader; the GUI thread returns and keeps turning.
    p.Config()->LoadConfiguration();
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    QTRY_VERIFY(turned);
    QCOMPARE(p.Window().StatusText(2), QStringLiteral("稍等,正在加载配置信息..."));
    QVERIFY(!p.Config()->LoadSettled());
    // So does the manager's list: the dialog comes up saying it reads.
    ConfigManagerWindow manager(*p.Config(), ConfigManagerMode::k导入配置, &p.Window());
    auto* list = manager.findChild<QTreeWidget*>(QStringLiteral("配置_超级列表框"));
    QCOMPARE(list->topLevelItem(0)->text(0), QString::fromUtf8(ConfigManagerWindow::kReadingText));
    QVERIFY(!manager.ListReady());
    QVERIFY(other->Execute("COMMIT"));

    QTRY_VERIFY_WITH_TIMEOUT(manager.ListReady(), 20000);
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("默认配置"));
    QTRY_VERIFY_WITH_TIMEOUT(p.Config()->LoadSettled(), 20000);
    QCOMPARE(p.Window().StatusText(2), QStringLiteral("配置信息加载完毕！"));
    QCOMPARE(p.Window().StatusText(1), loaded);
    QCOMPARE(p.state.titleList.RowCount(), rows);
  }
};

int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  ConfigDatabaseTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "config_database_test.moc"

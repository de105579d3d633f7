// The log of the runs as the started program writes it: a write that fails keeps its events, says
// so in the status bar once (not again at each event while the file stays broken), and the next
// write that can puts them all in, in the order they happened.
#include <QTest>

#include "journal/JournalStore.h"
#include "journal/RunLog.h"
#include "journal/ui/RunLogService.h"
#include "support/RawSql.h"
#include "ui/program_support.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::Program;
using orvanta::testing::TempDir;
using orvanta::testing::WaitUntil;

class RunLogServiceTest : public QObject {
  Q_OBJECT

 private slots:
  void aFailedWriteKeepsItsEventsInOrderAndSaysSoOnce() {
    TempDir dir;
    QVERIFY(orvanta::testing::BuildDemoDatabase(dir.Path()));
    Program program(dir);
    const std::string db = program.state.configStore->DatabasePath();
    program.state.journal = std::make_unique<JournalStore>(db);
    QVERIFY(program.Start());
    auto* service = program.Window().findChild<RunLogService*>(QStringLiteral("RunLogService"));
    QVERIFY(service);
    QSignalSpy written(service, &RunLogService::eventsWritten);
    QVERIFY(orvanta::testing::ExecuteSql(
        db, "CREATE TRIGGER 拒绝 BEFORE INSERT ON 运行日志表 BEGIN SELECT RAISE(ABORT, 'no'); END"));

    service->Record(RunEventKind::kStarted, QStringLiteral("一"), QStringLiteral("默认配置"), {});
    QVERIFY(WaitUntil([&] { return written.size() == 1; }, 10000));
    QVERIFY(WaitUntil(
        [&] {
          return program.Window().StatusText(2).startsWith(QStringLiteral("运行日志写入失败："));
        },
        10000));
    program.Window().ShowStatus(QStringLiteral("发布结束"));
    service->Record(RunEventKind::kEnded, QStringLiteral("二"), QStringLiteral("默认配置"), {});
    QVERIFY(WaitUntil([&] { return written.size() == 2; }, 10000));
    QCOMPARE(service->Pending(), size_t(2));
    QTest::qWait(50);  // a second complaint would be posted by now
    QCOMPARE(program.Window().StatusText(2), QStringLiteral("发布结束"));

    QVERIFY(orvanta::testing::ExecuteSql(db, "DROP TRIGGER 拒绝"));
    service->Record(RunEventKind::kStarted, QStringLiteral("三"), QStringLiteral("默认配置"), {});
    QVERIFY(WaitUntil([&] { return service->Pending() == 0; }, 10000));
    QStringList texts;
    for (const RunLogRow& row : RunLogStore(db).Newest(10).Value())
      texts << QString::fromStdString(row.text);
    QCOMPARE(texts, (QStringList{"三", "二", "一"}));
  }
};

QTEST_MAIN(RunLogServiceTest)
#include "run_log_service_test.moc"

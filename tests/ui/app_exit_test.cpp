// The real executable: it starts, and ends with exit code 0 when told to stop, also while the
// start-up worker is still waiting and after the main window is up.
//
// It runs from a program folder of its own: the program allows one copy per dat.db, so a copy
// someone started by hand from the build's folder must not turn this test into an "already
// running" start.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <string>

#include "support/ProcStatus.h"

namespace {

// Whether the process has its own SIGTERM handler yet. Before that (loading the libraries,
// building the application object on a busy machine) a SIGTERM ends it the default way, which
// says nothing about how the program itself ends.
bool CatchesSigterm(qint64 pid) {
  const std::optional<std::string> caught =
      orvanta::testing::ProcStatusField(std::to_string(pid), "SigCgt");
  if (!caught) return false;
  const unsigned long long mask = std::strtoull(caught->c_str(), nullptr, 16);
  return (mask & (1ull << (SIGTERM - 1))) != 0;
}

// Copies what the build lays out beside the program into `folder`; the program finds its files
// next to its own executable, so the executable is copied too. False when a copy fails.
bool LayOutProgramFolder(const QString& folder) {
  const QString bin = QStringLiteral(ORVANTA_BIN_DIR);
  if (!QDir().mkpath(folder + "/system/temp")) return false;
  for (const char* f : {"orvanta", "dat.db", "Config.ini", "system/temp/Pic_List.html"}) {
    if (!QFile::copy(bin + "/" + f, folder + "/" + f)) return false;
  }
  QFile(folder + "/dat.db").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  return QFile(folder + "/orvanta")
      .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

class AppExitTest : public QObject {
  Q_OBJECT
 private slots:
  void endsWithExitCodeZeroOnTermination_data() {
    QTest::addColumn<int>("runMs");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("during start-up") << 800 << QStringList();
    QTest::newRow("with the main window up") << 8000 << QStringList();
    QTest::newRow("demo marketplace running") << 8000 << QStringList{"--demo"};
  }
  void endsWithExitCodeZeroOnTermination() {
    QFETCH(int, runMs);
    QFETCH(QStringList, args);
    QTemporaryDir home, program;
    QVERIFY(LayOutProgramFolder(program.path()));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Keep the browser profile out of the real user folders.
    env.insert("XDG_DATA_HOME", home.path());
    env.insert("XDG_CACHE_HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path());
    p.setProcessEnvironment(env);
    p.start(program.path() + "/orvanta", args);
    QVERIFY(p.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(CatchesSigterm(p.processId()), 30000);
    // Checks that the program keeps running through the period: nothing outside it tells when
    // its start-up reaches a state, so the row's period is what puts it there.
    QTest::qWait(runMs);
    QCOMPARE(p.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    QVERIFY2(p.waitForFinished(20000), "the program hung on exit");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
  }
};

QTEST_GUILESS_MAIN(AppExitTest)
#include "app_exit_test.moc"

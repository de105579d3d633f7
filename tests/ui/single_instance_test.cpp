// The real executable, started twice: a second start on the same dat.db calls the first one's
// window forward, says that the program is already running and ends, while the first keeps
// running; a lock left by a program that was killed, or by one on another computer, does not keep
// the next start out; and the
// demo, whose dat.db lies in its own folder, runs beside a real program.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include <csignal>
#include <memory>

#include "app/InstanceLock.h"

using orvanta::ui::AlreadyRunningText;
using orvanta::ui::InstanceLock;

namespace {

// A program folder of its own: the executable and copies of the files the build lays out beside
// it, so the program's dat.db is this folder's.
bool MakeProgramFolder(const QString& folder) {
  const QString bin = QStringLiteral(ORVANTA_BIN_DIR);
  if (!QDir().mkpath(folder + "/system/temp")) return false;
  for (const char* f : {"dat.db", "Config.ini", "system/temp/Pic_List.html"}) {
    if (!QFile::copy(bin + "/" + f, folder + "/" + f)) return false;
  }
  QFile(folder + "/dat.db").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  // A hard link, not a symbolic one: the program finds its folder from its own resolved path.
  const QByteArray from = QFile::encodeName(bin + "/orvanta");
  const QByteArray to = QFile::encodeName(folder + "/orvanta");
  return ::link(from.constData(), to.constData()) == 0 ||
         QFile::copy(bin + "/orvanta", folder + "/orvanta");
}

// The owner of a database answers a call to show its window.
bool Answers(const QString& databaseFolder) {
  return InstanceLock(databaseFolder).AskOwnerToShow(500);
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

  QTemporaryDir home_;

  std::unique_ptr<QProcess> Start(const QString& folder, const QStringList& args = {}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The browser profile and the demo folder stay out of the real user folders.
    for (const char* k : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
      env.insert(k, home_.path());
    p->setProcessEnvironment(env);
    p->start(folder + "/orvanta", args);
    return p;
  }
  void Stop(QProcess& p) {
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    QVERIFY2(p.waitForFinished(30000), "the program hung on exit");
    QCOMPARE(p.exitCode(), 0);
  }

 private slots:
  void secondStartCallsTheFirstForwardAndEnds() {
    QTemporaryDir program;
    QVERIFY(MakeProgramFolder(program.path()));
    auto first = Start(program.path());
    QVERIFY(first->waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(Answers(program.path()), 60000);

    auto second = Start(program.path());
    QVERIFY(second->waitForStarted(10000));
    QVERIFY2(second->waitForFinished(30000), "the second start did not end");
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    const QString said = QString::fromLocal8Bit(second->readAllStandardError());
    QVERIFY2(said.contains(AlreadyRunningText(true, false)), qPrintable(said));

    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(Answers(program.path()));
    Stop(*first);
  }

  void aKilledProgramsLockDoesNotKeepTheNextStartOut() {
    QTemporaryDir program;
    QVERIFY(MakeProgramFolder(program.path()));
    auto first = Start(program.path());
    QVERIFY(first->waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(Answers(program.path()), 60000);
    first->kill();
    QVERIFY(first->waitForFinished(10000));
    QVERIFY(QFile::exists(program.path() + "/dat.db.lock"));

    auto next = Start(program.path());
    QVERIFY(next->waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(Answers(program.path()), 60000);
    QCOMPARE(next->state(), QProcess::Running);
    Stop(*next);
  }

  // A program folder on a USB disk after a power cut: the lock names another computer, whose
  // process this one cannot look at; nobody answers on the socket, so the lock is taken over.
  void aLockWrittenOnAnotherComputerDoesNotKeepTheStartOut() {
    QTemporaryDir program;
    QVERIFY(MakeProgramFolder(program.path()));
    QFile lock(program.path() + "/dat.db.lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // QLockFile's own layout: process id, program name, host name.
    lock.write(QByteArray::number(::getpid()) + "\norvanta\nanother-computer\n");
    lock.close();

    auto next = Start(program.path());
    QVERIFY(next->waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(Answers(program.path()), 60000);
    QCOMPARE(next->state(), QProcess::Running);
    QFile taken(program.path() + "/dat.db.lock");
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QVERIFY(!taken.readAll().contains("another-computer"));

    // The new owner, on this computer, keeps a second copy out as before.
    auto second = Start(program.path());
    QVERIFY(second->waitForStarted(10000));
    QVERIFY2(second->waitForFinished(30000), "the second start did not end");
    QVERIFY(QString::fromLocal8Bit(second->readAllStandardError())
                .contains(AlreadyRunningText(true, false)));
    QCOMPARE(next->state(), QProcess::Running);
    Stop(*next);
  }

  void theDemoRunsBesideARealProgram() {
    QTemporaryDir program;
    QVERIFY(MakeProgramFolder(program.path()));
    auto real = Start(program.path());
    QVERIFY(real->waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(Answers(program.path()), 60000);

    auto demo = Start(program.path(), {"--demo"});
    QVERIFY(demo->waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(Answers(home_.path() + "/Orvanta/demo"), 60000);
    QCOMPARE(real->state(), QProcess::Running);
    QCOMPARE(demo->state(), QProcess::Running);
    Stop(*demo);
    Stop(*real);
  }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"

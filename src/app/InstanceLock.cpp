#include "app/InstanceLock.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace orvanta::ui {
namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShowAnswer[] = "ok\n";
// A request is one short line; anything longer is not ours.
constexpr qint64 kMaxRequest = 64;
// How long a lock's owner has to accept a connection before its lock counts as left behind. A
// living owner listens from the moment it holds the lock, and the system accepts the connection
// even while the owner's GUI thread is busy, so only a gone owner stays silent this long.
constexpr int kOwnerSilenceMs = 2000;

// Connects `socket` to the owner of the database's lock, retrying until `deadline` (an owner
// that has just taken the lock may not listen yet).
bool ConnectToOwner(QLocalSocket& socket, const QString& name, const QDeadlineTimer& deadline) {
  while (!deadline.hasExpired()) {
    socket.connectToServer(name);
    if (socket.waitForConnected(qMax(1, int(qMin<qint64>(250, deadline.remainingTime())))))
      return true;
    socket.abort();
    QThread::msleep(100);
  }
  return false;
}

}  // namespace

InstanceLock::InstanceLock(const QString& databaseFolder)
    : folder_(databaseFolder), lock_(databaseFolder + QStringLiteral("/dat.db.lock")) {
  // Only a lock whose process is gone is stale: a program that has been running for days still
  // owns its database.
  lock_.setStaleLockTime(0);
}

InstanceLock::~InstanceLock() {
  if (server_) server_->close();
}

QString InstanceLock::ServerName(const QString& databaseFolder) {
  QFileInfo folder(databaseFolder);
  QString path = folder.canonicalFilePath();
  if (path.isEmpty()) path = folder.absoluteFilePath();
  // Per user as well: the socket lives in the shared temporary folder.
  const QByteArray key =
      (path + QStringLiteral("/dat.db\n") + QString::number(::getuid())).toUtf8();
  return QStringLiteral("orvanta-") +
         QString::fromLatin1(
             QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
}

InstanceLock::Outcome InstanceLock::Acquire() {
  if (lock_.tryLock(0)) {
    Listen();
    return Outcome::Owner;
  }
  if (lock_.error() != QLockFile::LockFailedError) return Outcome::Unguarded;
  // Qt judges a lock by its process only when the lock names this computer: a lock written on
  // another one (a program folder on a USB disk after a power cut, a renamed computer) would
  // otherwise keep every start out for good. Silence on the owner's socket is what tells.
  QLocalSocket probe;
  if (ConnectToOwner(probe, ServerName(folder_), QDeadlineTimer(kOwnerSilenceMs)))
    return Outcome::AlreadyRunning;
  // A living owner on this computer still holds the file's native lock, so the removal fails
  // for it; of two starts taking over the same lock, only one creates the new file.
  if (lock_.removeStaleLockFile() && lock_.tryLock(0)) {
    Listen();
    return Outcome::Owner;
  }
  return Outcome::AlreadyRunning;
}

void InstanceLock::Listen() {
  const QString name = ServerName(folder_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // The lock is ours, so a socket of that name is a leftover of a program that crashed.
  QLocalServer::removeServer(name);
  if (!server_->listen(name)) return;  // the window just cannot be called forward
  connect(server_, &QLocalServer::newConnection, this, &InstanceLock::OnConnection);
}

void InstanceLock::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A caller that never finishes its line is dropped.
    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest) socket->abort();
        return;
      }
      const QByteArray line = socket->readLine(kMaxRequest);
      if (line == kShowRequest) {
        if (show_) show_();
        socket->write(kShowAnswer);
        socket->flush();
      }
      socket->disconnectFromServer();
    });
  }
}

bool InstanceLock::AskOwnerToShow(int timeoutMs) const {
  const QString name = ServerName(folder_);
  QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  if (!ConnectToOwner(socket, name, deadline)) return false;
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(qMax(1, int(deadline.remainingTime())))) return false;
  QByteArray answer;
  while (!answer.endsWith('\n') && answer.size() < kMaxRequest) {
    if (!socket.bytesAvailable() &&
        !socket.waitForReadyRead(qMax(1, int(deadline.remainingTime()))))
      break;
    answer += socket.read(kMaxRequest);
  }
  return answer == kShowAnswer;
}

void BringForward(QWidget& window) {
  window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window.show();
  window.raise();
  window.activateWindow();
}

QString AlreadyRunningText(bool ownerAnswered, bool demo) {
  const QString program = demo ? QStringLiteral("演示程序") : QStringLiteral("程序");
  if (ownerAnswered) return program + QStringLiteral("已在运行，已为您切换到已打开的窗口。");
  return program + QStringLiteral(
                       "已在运行。同一份数据只能由一个程序使用，请在任务栏或通知区域中找到已打开的"
                       "窗口。");
}

int ReportAlreadyRunning(bool ownerAnswered, bool demo, int boxMs) {
  const QString text = AlreadyRunningText(ownerAnswered, demo);
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  QMessageBox box(QMessageBox::Information, QStringLiteral("提示："), text, QMessageBox::Ok);
  // Nothing waits for an answer: the note goes away by itself.
  QTimer::singleShot(boxMs, &box, &QMessageBox::accept);
  box.exec();
  return 0;
}

}  // namespace orvanta::ui

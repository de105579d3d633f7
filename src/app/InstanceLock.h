// One program per dat.db. Two copies working on the same database overwrite each other's saves,
// so the first start takes a lock file beside dat.db ("dat.db.lock") and listens on a local
// socket named after that database; a later start on the same database finds the lock taken,
// asks the first one to bring its window forward, says that the program is already running, and
// ends. A lock left behind by a program that crashed is taken over: its process is gone, or
// (a lock written on another computer, whose process cannot be looked at) nothing accepts a
// connection on the socket within 2 s. The demo keeps its own dat.db in its own folder, so it
// runs beside a real program.
//
// A folder where no lock file can be written (a read-only installation) cannot be guarded: the
// program then runs unguarded rather than not at all.
//
// GUI thread only.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;
class QWidget;

namespace orvanta::ui {

class InstanceLock : public QObject {
  Q_OBJECT
 public:
  // `databaseFolder`: the folder of the dat.db this program opens.
  explicit InstanceLock(const QString& databaseFolder);
  ~InstanceLock() override;

  enum class Outcome { Owner, Unguarded, AlreadyRunning };
  // Takes the lock; as the owner (or unguarded) it listens for other starts.
  [[nodiscard]] Outcome Acquire();

  // Another start on the same database asked for the window: `show` runs on the GUI thread.
  void SetShowRequestedHandler(std::function<void()> show) { show_ = std::move(show); }

  // For a start that found the lock taken: asks the owner to show its window; true when it
  // answered within `timeoutMs` (it may still be starting: its socket is retried until then).
  [[nodiscard]] bool AskOwnerToShow(int timeoutMs) const;

  // The local socket's name: one per database, the same for every start on it.
  [[nodiscard]] static QString ServerName(const QString& databaseFolder);

 private:
  void Listen();
  void OnConnection();

  QString folder_;
  QLockFile lock_;
  QLocalServer* server_ = nullptr;
  std::function<void()> show_;
};

// Brings a window of this program forward: shown again when it was hidden (the notification
// area) or minimised, keeping a maximised window maximised, raised and activated.
void BringForward(QWidget& window);

// What a start that found the program already running tells the seller (on stderr and in a
// message box that closes itself after `boxMs`); returns the exit code (0: nothing went wrong).
int ReportAlreadyRunning(bool ownerAnswered, bool demo, int boxMs = 6000);

// The texts of that report.
[[nodiscard]] QString AlreadyRunningText(bool ownerAnswered, bool demo);

}  // namespace orvanta::ui

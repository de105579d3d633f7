#include "app/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace orvanta::ui {
namespace {

int gSignalFds[2] = {-1, -1};
bool gTerminationRequested = false;  // GUI thread only

// Only async-signal-safe work here: the event loop picks the byte up.
void OnSignal(int) {
  char b = 1;
  [[maybe_unused]] ssize_t n = ::write(gSignalFds[0], &b, 1);
}

}  // namespace

void QuitOnTerminationSignals() {
  if (gSignalFds[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalFds) != 0) return;
  auto* notifier =
      new QSocketNotifier(gSignalFds[1], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
    char b;
    [[maybe_unused]] ssize_t n = ::read(gSignalFds[1], &b, 1);
    gTerminationRequested = true;
    // exit() rather than quit(): quit() would close the windows first, and the main window
    // would then ask whether to save, which nobody can answer here.
    QCoreApplication::exit(0);
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool TerminationRequested() {
  return gTerminationRequested;
}

}  // namespace orvanta::ui

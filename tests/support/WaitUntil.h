// Waiting for a condition in Qt tests instead of sleeping for a fixed time. Header-only and for
// Qt tests only: the core tests build without Qt.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace orvanta::testing {

// Processes events until `done()` holds, at most `timeoutMs`; whether it held. The timeout only
// bounds a failure, so make it generous. Unlike QTest::qWaitFor, which sleeps between its
// checks, this checks after every event, so an answer that arrives as an event ends the wait at
// once; a short tick also wakes it for state that other threads change without an event.
template <class Predicate>
[[nodiscard]] bool WaitUntil(Predicate done, int timeoutMs) {
  if (done()) return true;
  const QDeadlineTimer deadline(timeoutMs);
  QTimer tick;
  tick.start(5);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (done()) return true;
  }
  return done();
}

}  // namespace orvanta::testing

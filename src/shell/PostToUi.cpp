/*
 * Runs a function at once when already on the GUI thread and queues it there otherwise. Posted
 * work can thus run before PostToUi returns, so callers must not rely on it being deferred.
 */
#include "shell/PostToUi.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace orvanta::ui {

bool OnUiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void PostToUi(std::function<void()> fn) {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  if (OnUiThread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void PostToUi(QObject* context, std::function<void()> fn) {
  if (!context || !QCoreApplication::instance()) return;
  if (OnUiThread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

}  // namespace orvanta::ui

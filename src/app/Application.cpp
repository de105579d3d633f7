#include "app/Application.h"

#include <QApplication>
#include <QFile>

#include "app/AppIcon.h"
#include "app/AppState.h"
#include "app/MainWindow.h"
#include "app/Startup.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace orvanta::ui {
namespace {

void ApplySkin(QApplication& app) {
  // Resources compiled into a static library must be registered by hand.
  InitResources();
  QFile qss(QStringLiteral(":/style/orvanta.qss"));
  if (qss.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(qss.readAll()));
}

}  // namespace

int RunApplication(QApplication& app) {
  app.setApplicationName(QStringLiteral("Orvanta"));
  app.setWindowIcon(AppIcon());
  // The main window is hidden while the splash shows and while it sits in the tray: only its
  // destruction ends the program.
  app.setQuitOnLastWindowClosed(false);

  AppState state;
  state.ProgramDirectory = QCoreApplication::applicationDirPath().toStdString();
  QStringList args = app.arguments();
  state.demoMode = args.contains(QStringLiteral("--demo"));

  ApplySkin(app);
  Startup startup(state);
  startup.SetWindowReady([&app](MainWindow& w) {
    // Closing (or destroying) the main window ends the process.
    QObject::connect(&w, &MainWindow::closeAccepted, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&w, &QObject::destroyed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  startup.Begin();
  int code = app.exec();
  app.setStyleSheet(QString());
  return code;
}

}  // namespace orvanta::ui

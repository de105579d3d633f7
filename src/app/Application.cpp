#include "app/Application.h"

#include <QApplication>
#include <QFile>

#include "app/AppIcon.h"
#include "app/AppState.h"
#include "app/InitialLoad.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "platform/Endpoints.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitResources() {
  Q_INIT_RESOURCE(resources);
}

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
  std::vector<std::string> argv;
  for (const QString& a : args) argv.push_back(a.toStdString());
  state.endpoints = LoadEndpoints(state.ProgramDirectory, argv);
  // A missing or broken dat.db is not an error here: every read then finds nothing and the
  // window comes up with an unsaved configuration.
  state.configStore = std::make_unique<ConfigStore>(state.ProgramDirectory);
  (void)state.configStore->Open();

  ApplySkin(app);
  Startup startup(state);
  startup.SetWindowReady([&app](MainWindow& w) {
    // Closing (or destroying) the main window ends the process.
    QObject::connect(&w, &MainWindow::closeAccepted, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&w, &QObject::destroyed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  });
  startup.SetLoadConfiguration([&state, &startup] {
    if (MainWindow* w = startup.Window()) LoadCurrentConfiguration(state, *w);
  });
  startup.Begin();
  int code = app.exec();
  app.setStyleSheet(QString());
  return code;
}

}  // namespace orvanta::ui

#include "app/Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "shell/AppIcon.h"
#include "app/AppState.h"
#include "shell/Dialogs.h"
#include "app/DemoMode.h"
#include "app/EndpointsAtStart.h"
#include "app/InstanceLock.h"
#include "shell/MainWindow.h"
#include "app/QuitOnSignal.h"
#include "app/Startup.h"
#include "shell/Translations.h"
#include "app/UpdateCheck.h"
#include "demo_market/DemoMarket.h"
#include "app/DemoHostMapping.h"
#include "publish/ui/SystemPowerControl.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitResources() {
  Q_INIT_RESOURCE(resources);
}

namespace orvanta::ui {

void ApplySkin(QApplication& app) {
  // Resources compiled into a static library must be registered by hand.
  InitResources();
  QFile qss(QStringLiteral(":/style/orvanta.qss"));
  if (qss.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(qss.readAll()));
}

int RunApplication(QApplication& app, const std::string& programDirectory) {
  app.setApplicationName(QStringLiteral("Orvanta"));
  app.setWindowIcon(AppIcon());
  // Before the first window: Qt's own buttons and dialogs are built with the installed texts.
  (void)InstallChineseTranslations(app);
  // The main window is hidden while the splash shows and while it sits in the tray: only its
  // destruction ends the program.
  app.setQuitOnLastWindowClosed(false);
  QuitOnTerminationSignals();

  AppState state;
  state.ProgramDirectory = programDirectory.empty()
                               ? QCoreApplication::applicationDirPath().toStdString()
                               : programDirectory;
  QStringList args = app.arguments();
  state.demoMode = args.contains(QStringLiteral("--demo"));
  // One program per dat.db, settled before anything starts: a second start only calls the first
  // one's window forward. The demo's database lies in its own folder.
  const QString dataFolder =
      state.demoMode ? DemoDirectory() : QString::fromStdString(state.ProgramDirectory);
  if (state.demoMode) QDir().mkpath(dataFolder);
  InstanceLock instance(dataFolder);
  if (instance.Acquire() == InstanceLock::Outcome::AlreadyRunning)
    return ReportAlreadyRunning(instance.AskOwnerToShow(3000), state.demoMode);
  std::vector<std::string> argv;
  for (const QString& a : args) argv.push_back(a.toStdString());
  LoadEndpointsAtStart(state, argv);
  state.powerControl = MakeSystemPowerControl();
  // --demo: the demo marketplace runs in-process; every endpoint and, through host mapping, the
  // embedded browser reach it. The mapping must be in place before the first browser profile
  // starts the browser engine.
  std::unique_ptr<demo::DemoMarket> demoMarket;
  if (state.demoMode) {
    demoMarket = std::make_unique<demo::DemoMarket>(state.endpoints);
    if (demoMarket->Start()) {
      ConnectToDemoMarket(state, *demoMarket);
      MapBrowserHostsToDemoMarket(*demoMarket);
      AnnounceDemoUpdate(*demoMarket, args, state.ProgramDirectory);
      ApplyDemoMarketSwitches(*demoMarket, args);
    }
  }
  // The demo opens its own copy, never the seller's real dat.db. Opening brings an older file
  // forward; a file it cannot use as it should (missing, broken, newer, not upgradable) does not
  // stop the program: the window comes up and says what is wrong.
  QString demoProblem;
  state.configStore = std::make_unique<ConfigStore>(
      state.demoMode ? PrepareDemoData(state, demoProblem) : state.ProgramDirectory);
  const QString databaseProblem = QString::fromStdString(state.configStore->Open().message);
  // After Open: the journal's tables come with the schema steps Open runs.
  state.journal = std::make_unique<JournalStore>(state.configStore->DatabasePath());

  ApplySkin(app);
  UpdateCheck updateCheck(state);
  Startup startup(state);
  instance.SetShowRequestedHandler([&startup] {
    // While the splash shows, the main window is not ready to be seen.
    if (SplashWindow* splash = startup.Splash())
      BringForward(*splash);
    else if (MainWindow* w = startup.Window())
      BringForward(*w);
    if (QWidget* modal = QApplication::activeModalWidget()) BringForward(*modal);
  });
  startup.SetUpdateCheck([&updateCheck](std::stop_token stop) { updateCheck.Run(stop); });
  startup.SetWindowReady([&app, &state, &demoProblem](MainWindow& w) {
    if (state.demoMode) MarkDemoWindow(w, demoProblem);
    // Closing (or destroying) the main window ends the process. exit() rather than quit(): quit()
    // would try to close every window again, asking the close question a second time.
    QObject::connect(
        &w, &MainWindow::closeAccepted, &app, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    QObject::connect(
        &w, &QObject::destroyed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  });
  // Told once the window is up (a status text alone would be replaced by the load's at once).
  QObject::connect(
      &startup, &Startup::finished, &app,
      [&startup, databaseProblem] {
        MainWindow* w = startup.Window();
        if (databaseProblem.isEmpty() || !w) return;
        w->ShowStatus(databaseProblem);
        ShowMessage(w, QStringLiteral("提示："), databaseProblem);
      },
      Qt::QueuedConnection);
  startup.Begin();
  // A signal taken in while Begin showed the splash found no loop to end.
  int code = TerminationRequested() ? 0 : app.exec();
  app.setStyleSheet(QString());
  return code;
}

}  // namespace orvanta::ui

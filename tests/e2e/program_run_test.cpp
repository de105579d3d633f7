// The whole program, run in child processes through its own start-up and wiring.
// - `--demo` keeps to itself: a real run stores a marketplace cookie; a demo run logs in to the
//   demo marketplace, saves and logs out; afterwards the real cookie and the real dat.db are
//   exactly as before, and the demo's data lives in its own per-user folder.
// - `--demo --demo-update`: the update prompt shows during start-up, "稍后更新" lets start-up go
//   on, and the publishing page carries the captcha area.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkCookie>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include "app/AppState.h"
#include "app/Application.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "app/UpdateWindow.h"
#include "config/ConfigStore.h"
#include "demo_market/DemoMarket.h"
#include "e2e/market_support.h"
#include "market/StoredBrowserCookies.h"
#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/BrowserProfile.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"
#include "support/ui/UiSupport.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::LogInThroughWindow;
using orvanta::testing::WaitUntil;

namespace {

const char kRealCookieValue[] = "real-session-of-the-seller";

using orvanta::testing::ShownMainWindow;

// The real run: stores a persistent marketplace session cookie in its profile. Returns an error
// text, empty on success.
QString RealSession(MainWindow& w) {
  auto* market = w.findChild<MarketUi*>(QStringLiteral("MarketUi"));
  if (!market) return "no MarketUi";
  // The cookie store works once the browser engine has a page.
  NavigateBrowser(*market->OfferBrowser(), QStringLiteral("about:blank"));
  if (!WaitUntil([&] { return !market->OfferBrowser()->Loading(); }, 20000))
    return "the browser did not start";
  QNetworkCookie cookie("cookie2", kRealCookieValue);
  cookie.setDomain(".1688.com");
  cookie.setPath("/");
  cookie.setHttpOnly(true);
  cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
  market->Profile().Profile()->cookieStore()->setCookie(cookie, QUrl("http://www.1688.com/"));
  if (!WaitUntil(
          [&] {
            return market->Profile().ReadBrowserCookies("www.1688.com").find(kRealCookieValue) !=
                   std::string::npos;
          },
          10000))
    return "the real cookie was not stored";
  return {};
}

// The demo run: marked as the demo, logs in, saves, logs out.
QString DemoSession(MainWindow& w) {
  auto* market = w.findChild<MarketUi*>(QStringLiteral("MarketUi"));
  if (!market) return "no MarketUi";
  if (!w.windowTitle().contains(QStringLiteral("演示模式"))) return "caption: " + w.windowTitle();
  if (!w.findChild<QLabel*>(QStringLiteral("演示模式_标签")))
    return "no demo mark in the status bar";
  if (market->Profile().ReadBrowserCookies("www.1688.com").find(kRealCookieValue) !=
      std::string::npos)
    return "the demo sees the real cookie";

  w.PressHeaderObject(8);
  LoginWindow* login = market->CurrentLoginWindow();
  if (!login) return "no login window";
  if (QString failure = LogInThroughWindow(*login, *market->OfferBrowser()); !failure.isEmpty())
    return failure;
  if (!market->Session().LoggedIn()) return "not logged in";
  if (market->Profile().ReadBrowserCookies("www.1688.com").find("cookie2=") == std::string::npos)
    return "the demo login set no cookie2";

  // A save of the demo session goes into the demo's database.
  ConfigStore demoStore(w.Facts().demoDirectory);
  if (demoStore.Open().outcome != ConfigOpenReport::Outcome::kReady ||
      !demoStore.InsertConfig("演示会话保存", {}).HasValue())
    return "the save failed";

  login = market->OpenLoginWindow(true);
  QPointer<LoginWindow> guard(login);
  // The program must not end before the browser's store has taken the logout's expiry.
  bool sessionCookieRemoved = false;
  QObject listening;  // ends the connection with this function
  QObject::connect(market->Profile().Profile()->cookieStore(),
                   &QWebEngineCookieStore::cookieRemoved, &listening,
                   [&](const QNetworkCookie& c) { sessionCookieRemoved |= c.name() == "cookie2"; });
  login->findChild<QPushButton*>(QStringLiteral("注销_按钮"))->click();
  if (!WaitUntil([&] { return guard.isNull(); }, 20000)) return "logout did not finish";
  if (!WaitUntil([&] { return sessionCookieRemoved; }, 20000))
    return "the logout's expiry never reached the browser's cookie store";
  return {};
}

UpdateWindow* VisibleUpdateWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* u = qobject_cast<UpdateWindow*>(w); u && u->isVisible()) return u;
  return nullptr;
}

// The demo announcing an update: the prompt comes before the main window; "later" goes on.
QString UpdateSession() {
  UpdateWindow* prompt = VisibleUpdateWindow();
  if (ShownMainWindow()) return "the main window showed before the prompt was answered";
  auto text = [&](const char* name) {
    return prompt->findChild<QLineEdit*>(QString::fromUtf8(name))->text();
  };
  if (text("编辑框当前版本") != "1.0.0" || text("编辑框最新版本") != "1.0.1")
    return "versions: " + text("编辑框当前版本") + " / " + text("编辑框最新版本");
  prompt->findChild<QPushButton*>(QStringLiteral("按钮稍后更新"))->click();
  if (!WaitUntil([] { return ShownMainWindow() != nullptr; }, 30000))
    return "start-up did not go on after 稍后更新";
  auto* captcha = ShownMainWindow()->PageWidget(Page::k发布信息)->findChild<QWidget*>(
      QStringLiteral("验证码识别区_分组框"));
  if (!captcha || !captcha->isVisible() || captcha->isEnabled())
    return "no disabled captcha area on the publishing page";
  return {};
}

// Child process: runs the whole program on `programDir`, drives one session once the main
// window is up, then closes the window (answering No to the save question).
int RunSession(int argc, char** argv, const QString& role, const QString& programDir) {
  QApplication app(argc, argv);
  QString failure = QStringLiteral("the program never came up");
  // The session starts once its first window is up. Start-up itself may process events before
  // the program's loop runs, so the driver only polls until then and never blocks early.
  QTimer poll;
  poll.setInterval(200);
  QObject::connect(&poll, &QTimer::timeout, &app, [&] {
    const bool update = role == QLatin1String("update");
    if (update ? !VisibleUpdateWindow() : !ShownMainWindow()) return;
    poll.stop();
    if (update)
      failure = UpdateSession();
    else
      failure = role == QLatin1String("demo") ? DemoSession(*ShownMainWindow())
                                              : RealSession(*ShownMainWindow());
    MainWindow* w = ShownMainWindow();
    if (!w) {
      QCoreApplication::exit(3);
      return;
    }
    ui::testing::SetNextAnswer(QMessageBox::No);
    w->close();
  });
  poll.start();
  QTimer::singleShot(120000, &app, [] { QCoreApplication::exit(5); });
  int code = RunApplication(app, programDir.toStdString());
  if (!failure.isEmpty()) {
    fprintf(stderr, "%s session: %s\n", qPrintable(role), qPrintable(failure));
    return 4;
  }
  return code;
}

std::vector<BrowserCookie> StoredCookies(const QString& profileFolder) {
  return ReadStoredBrowserCookies((profileFolder + "/Cookies").toStdString(),
                                  QDateTime::currentSecsSinceEpoch());
}

}  // namespace

class ProgramRunTest : public QObject {
  Q_OBJECT
 public:
  explicit ProgramRunTest(QString self) : self_(std::move(self)) {}

 private slots:
  void demoRunLeavesTheRealProfileAndDatabaseAlone() {
    QTemporaryDir home, program;
    // The program folder: copies of what the build lays out beside the program.
    const QString bin = QStringLiteral(ORVANTA_BIN_DIR);
    QVERIFY(QDir().mkpath(program.path() + "/system/temp"));
    for (const char* f : {"dat.db", "Config.ini", "system/temp/Pic_List.html"})
      QVERIFY(QFile::copy(bin + "/" + f, program.path() + "/" + f));
    const QString realDb = program.path() + "/dat.db";
    QFile(realDb).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    QCOMPARE(RunChild(home.path(), {"--session", "real", program.path()}), 0);
    // A real run may write its own database (the load marks its configuration current): take
    // the real database as the real run left it.
    const QDateTime realDbTime = QFileInfo(realDb).lastModified();
    QFile db(realDb);
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray realDbBytes = db.readAll();
    db.close();
    const QString realProfile = home.path() + "/Orvanta/browser";
    auto hasRealCookie = [&] {
      for (const BrowserCookie& c : StoredCookies(realProfile))
        if (c.name == "cookie2" && c.value == kRealCookieValue && c.domain == ".1688.com")
          return true;
      return false;
    };
    QVERIFY2(hasRealCookie(), "the real run's cookie was not kept");
    const auto realCookiesBefore = StoredCookies(realProfile).size();

    QCOMPARE(RunChild(home.path(), {"--session", "demo", program.path(), "--demo"}), 0);

    // The real profile: the seller's session cookie unchanged, no demo cookie added.
    QVERIFY2(hasRealCookie(), "the demo run touched the real session cookie");
    QCOMPARE(StoredCookies(realProfile).size(), realCookiesBefore);
    // The real database: not a byte, not a time stamp changed.
    QVERIFY(db.open(QIODevice::ReadOnly));
    QCOMPARE(db.readAll(), realDbBytes);
    QCOMPARE(QFileInfo(realDb).lastModified(), realDbTime);
    QVERIFY(ConfigStore(program.path().toStdString()).ConfigIdByName("演示会话保存").IsMissing());
    // The demo's own folder holds its database (with the save) and its browser profile.
    const QString demoDir = home.path() + "/Orvanta/demo";
    QVERIFY(ConfigStore(demoDir.toStdString()).ConfigIdByName("演示会话保存").HasValue());
    QVERIFY(QFileInfo::exists(demoDir + "/browser"));
    for (const BrowserCookie& c : StoredCookies(demoDir + "/browser"))
      QVERIFY2(c.value != kRealCookieValue, "the real cookie reached the demo profile");
  }

  void demoUpdatePromptComesBeforeTheMainWindow() {
    QTemporaryDir home;
    QCOMPARE(RunChild(home.path(), {"--session", "update", QStringLiteral(ORVANTA_BIN_DIR),
                                    "--demo", "--demo-update"}),
             0);
  }

 private:
  // Runs this executable as a child session with its user folders in `home`; its exit code.
  int RunChild(const QString& home, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* k : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
      env.insert(k, home);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(self_, args);
    if (!p.waitForFinished(180000)) {
      p.kill();
      p.waitForFinished();
      return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  }

  QString self_;
};

int main(int argc, char** argv) {
  if (argc >= 4 && QByteArray(argv[1]) == "--session") {
    return RunSession(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  }
  QApplication app(argc, argv);
  ProgramRunTest test(QCoreApplication::applicationFilePath());
  return QTest::qExec(&test, argc, argv);
}

#include "program_run_test.moc"

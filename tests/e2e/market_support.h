// Helpers of the marketplace browser tests: a tiny loopback page server, the main window against
// the demo marketplace, waiting for the answer of an asynchronous browser operation, and the demo
// account's login through the program's login window.
#pragma once

#include <httplib.h>

#include <QApplication>
#include <QStandardPaths>
#include <QByteArray>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "config/ConfigStore.h"
#include "demo_market/DemoMarket.h"
#include "journal/JournalStore.h"
#include "market/ui/BrowserOps.h"
#include "app/DemoHostMapping.h"
#include "market/ui/LoginWindow.h"
#include "market/ui/MarketUi.h"
#include "market/ui/PasswordVault.h"
#include "app/Pages.h"
#include "publish/PublishTypes.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "publish/ui/PublishRun.h"
#include "shell/MainWindow.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "support/ui/UiSupport.h"

namespace orvanta::testing {

// The main of an e2e test against the demo marketplace: starts it, maps the browser's host names
// to it before the first browser exists, and runs the Qt test `Test`. `market` is set for the
// test's use while it runs.
template <class Test>
int RunAgainstDemoMarket(int argc, char** argv, demo::DemoMarket*& market) {
  demo::DemoMarket demoMarket;
  if (!demoMarket.Start()) return 2;
  market = &demoMarket;
  ui::MapBrowserHostsToDemoMarket(demoMarket);
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  Test test;
  int result = QTest::qExec(&test, argc, argv);
  market = nullptr;
  return result;
}

// The process-wide state of a window test against `market`: every endpoint aimed at it, and no
// configuration load to wait for. The test adds what its pages should find before building them.
inline std::unique_ptr<AppState> DemoState(const demo::DemoMarket& market) {
  auto state = std::make_unique<AppState>();
  state->endpoints = demo::DemoEndpoints(market);
  state->load.ConfigLoadFinished = true;
  return state;
}

// `state` over its own configuration database in `dir` (the demo's, built there), with
// "默认配置" current, as a publishing test wants it; false when the database failed.
inline bool UseDemoDatabase(AppState& state, const TempDir& dir) {
  if (!BuildDemoDatabase(dir.Path())) return false;
  state.configStore = std::make_unique<ConfigStore>(dir.Path());
  if (!state.configStore->Open().message.empty()) return false;
  state.SetCurrentConfigName("默认配置");
  return true;
}

// The publish type "供应信息" that posts to the demo's offer form and knows its success text.
inline PublishType DemoPublishType(const AppState& state) {
  const std::string form = state.endpoints.OfferFormAddress();
  PublishType type;
  type.发布类型标题 = "供应信息";
  type.发布web引用页面 = form;
  type.发布类型POST地址 = form;
  type.发布成功文本 = demo::kDefaultSuccessText;
  return type;
}

// The main window over `state` with its marketplace part wired as the program wires it (header
// object 8 opens the login window), its browser profile in `profileDir`, no keyring, and a quick
// login detection. The pages are the test's to build; `market` receives what they need.
inline std::unique_ptr<ui::MainWindow> DemoMainWindow(AppState& state, const TempDir& profileDir,
                                                      ui::MarketUi** market = nullptr) {
  auto window = std::make_unique<ui::MainWindow>(WindowFactsOf(state));
  auto* marketUi = new ui::MarketUi(*window, state.marketSession, ui::MarketUiSetupFor(state),
                                    QString::fromStdString(profileDir.Path()));
  marketUi->SetPasswordVault(std::make_shared<ui::NoVault>());
  marketUi->SetDetectIntervalMs(200);
  window->SetLoginRequestedHook([marketUi] { marketUi->OpenLoginWindow(false); });
  if (market) *market = marketUi;
  return window;
}

// The program as a publishing test against `market` wants it, before the login: its own
// configuration database with a journal on it, the single DemoPublishType, every page built, one
// picture and one content entry for every offer, and the main window shown at 1100×750. The
// run's pauses are divided by `periodDivisor`; `clock`, when given, is the run's clock.
struct DemoPublishing {
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<AppState> state;
  std::unique_ptr<ui::MainWindow> window;
  ui::MarketUi* market = nullptr;
  ui::PublishRun* run = nullptr;

  // Empty on success, else what failed.
  QString Start(const demo::DemoMarket& demoMarket, int periodDivisor = 100,
                Clock* clock = nullptr) {
    dir = std::make_unique<TempDir>();
    state = DemoState(demoMarket);
    if (!UseDemoDatabase(*state, *dir)) return QStringLiteral("the demo database failed");
    state->journal = std::make_unique<JournalStore>(state->configStore->DatabasePath());
    state->publishTypes.ReplaceAll({DemoPublishType(*state)});
    window = DemoMainWindow(*state, *dir, &market);
    run = PopulatePages(*window, *state, market).run;
    if (!run) return QStringLiteral("the pages hold no publish run");
    run->SetPeriodDivisor(periodDivisor);
    if (clock) run->SetClock(*clock);
    run->SetImageChooser(
        [] { return std::vector<std::string>{"http://img.china.alibaba.com/img/ibank/1.jpg"}; });
    (void)state->content.library.AddContent("html", "说明", "<p>【插入标题】</p>", 1);
    window->resize(1100, 750);
    window->show();
    return {};
  }
};

// Serves fixed pages on 127.0.0.1 (reachable as "localhost" too, a second site). "/stall" sends a
// head and then never completes until the server stops.
class PageServer {
 public:
  PageServer() {
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/html", [this](size_t, httplib::DataSink& sink) {
        if (!sent_.exchange(true)) {
          std::string head = "<html><body><p id='partial'>loading";
          sink.write(head.data(), head.size());
        }
        for (int i = 0; i < 20 && !stopping_; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return !stopping_.load();
      });
    });
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      auto it = pages_.find(req.path);
      if (it == pages_.end()) return httplib::Server::HandlerResponse::Unhandled;
      res.set_content(it->second.first, it->second.second);
      return httplib::Server::HandlerResponse::Handled;
    });
    server_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      posts_[req.path] = req.body;
      res.set_content("<html><body id='posted'>posted</body></html>", "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PageServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  void SetPage(const std::string& path, const std::string& html,
               const std::string& contentType = "text/html; charset=utf-8") {
    std::lock_guard lock(mutex_);
    pages_[path] = {html, contentType};
  }
  std::optional<std::string> Posted(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = posts_.find(path);
    if (it == posts_.end()) return std::nullopt;
    return it->second;
  }
  QString Url(const std::string& path, const char* host = "127.0.0.1") const {
    return QString::fromStdString("http://" + std::string(host) + ":" + std::to_string(port_) +
                                  path);
  }
  int Port() const { return port_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> sent_{false};
  mutable std::mutex mutex_;
  std::map<std::string, std::pair<std::string, std::string>> pages_;  // body, content type
  std::map<std::string, std::string> posts_;
};

// Runs an asynchronous operation and waits (bounded) for its answer.
template <class T>
std::optional<T> Await(const std::function<void(std::function<void(T)>)>& start,
                       int timeoutMs = 10000) {
  auto result = std::make_shared<std::optional<T>>();
  start([result](T value) { *result = std::move(value); });
  (void)WaitUntil([&] { return result->has_value(); }, timeoutMs);
  return *result;
}

// The document of the login page's frame in `browser`, once the frame's automation script
// answers with its account field; empty before.
inline ui::DocumentHandle LoginFrameDocument(ui::Browser& browser) {
  auto frame = Await<ui::ElementHandle>(
      [&](auto done) { ui::ElementByTag(ui::BrowserDocument(browser), "iframe", 0, done); });
  if (!frame || frame->Empty()) return {};
  auto document = Await<ui::DocumentHandle>([&](auto done) {
    ui::IframeDocument(*frame, [done](bool ok, const ui::DocumentHandle& d) {
      done(ok ? d : ui::DocumentHandle{});
    });
  });
  if (!document || document->Empty()) return {};
  auto account = Await<ui::ElementHandle>(
      [&](auto done) { ui::ElementById(*document, "TPL_username_1", done); });
  return account && !account->Empty() ? *document : ui::DocumentHandle{};
}

// Logs in with the demo account the seller's way, through the open login window `login` over the
// login page in `browser`: waits until both are ready, types the account and the password,
// presses 登录 and waits until the window closes itself after the confirmed login. An error text,
// empty on success. Usable outside a test function (it returns instead of failing the test).
inline QString LogInThroughWindow(ui::LoginWindow& login, ui::Browser& browser) {
  auto* account = login.findChild<QLineEdit*>(QStringLiteral("账户_编辑框"));
  if (!account) return QStringLiteral("the login window has no 账户_编辑框");
  if (!WaitUntil([&] { return account->isEnabled(); }, 20000))
    return QStringLiteral("the login window stays busy");
  if (!WaitUntil([&] { return !LoginFrameDocument(browser).Empty(); }, 30000))
    return QStringLiteral("the demo login page did not load");
  account->setText(QString::fromUtf8(demo::kDemoAccount));
  login.findChild<QLineEdit*>(QStringLiteral("密码_编辑框"))
      ->setText(QString::fromUtf8(demo::kDemoPassword));
  QPointer<ui::LoginWindow> guard(&login);
  login.findChild<QPushButton*>(QStringLiteral("登录_按钮"))->click();
  if (!WaitUntil([&] { return guard.isNull(); }, 60000))
    return QStringLiteral("login: ") + login.StatusText();
  return {};
}

// LogInThroughWindow, then waits until the offer browser shows the offer form at `formAddress`
// and has finished loading it, as a publishing test needs before its first run. Empty on
// success, else what failed.
inline QString LogInToTheOfferForm(ui::LoginWindow& login, ui::MarketUi& market,
                                   const std::string& formAddress) {
  ui::Browser& browser = *market.OfferBrowser();
  if (QString failure = LogInThroughWindow(login, browser); !failure.isEmpty()) return failure;
  const QString form = QString::fromStdString(formAddress);
  if (!WaitUntil([&] { return ui::CurrentAddress(browser) == form; }, 30000))
    return QStringLiteral("the offer form did not open: ") + ui::CurrentAddress(browser);
  if (!WaitUntil([&] { return !browser.Loading(); }, 30000))
    return QStringLiteral("the offer form did not finish loading");
  return {};
}

}  // namespace orvanta::testing

// Helpers of the marketplace browser tests: a tiny loopback page server, a browser profile in a
// temporary folder, and waiting for the answer of an asynchronous browser operation.
#pragma once

#include <httplib.h>

#include <QApplication>
#include <QStandardPaths>
#include <QByteArray>
#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "demo_market/DemoMarket.h"
#include "market/ui/DemoHostMapping.h"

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
      res.set_content(it->second, "text/html; charset=utf-8");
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
  void SetPage(const std::string& path, const std::string& html) {
    std::lock_guard lock(mutex_);
    pages_[path] = html;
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
  std::map<std::string, std::string> pages_;
  std::map<std::string, std::string> posts_;
};

// Runs an asynchronous operation and waits (bounded) for its answer.
template <class T>
std::optional<T> Await(const std::function<void(std::function<void(T)>)>& start,
                       int timeoutMs = 10000) {
  auto result = std::make_shared<std::optional<T>>();
  start([result](T value) { *result = std::move(value); });
  QElapsedTimer clock;
  clock.start();
  while (!result->has_value() && clock.elapsed() < timeoutMs) {
    QTest::qWait(10);
  }
  return *result;
}

// The control named `name` (its documented objectName) under `root`; a missing control ends the
// test at once, so callers never dereference a null.
template <class W>
W* RequireChild(const QObject& root, const char* name) {
  W* w = root.findChild<W*>(QString::fromUtf8(name));
  if (!w) qFatal("missing control %s", name);
  return w;
}

}  // namespace orvanta::testing

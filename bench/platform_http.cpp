// One HTTP request over loopback with the full header block and a session cookie merge: the
// client's own overhead per publication. Budget: 5 ms per request (ratio < 1 is within budget).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "platform/HttpClient.h"

namespace {

void BM_SessionRequestLoopback(benchmark::State& state) {
  httplib::Server server;
  server.Post("/post", [](const httplib::Request&, httplib::Response& res) {
    // The name and value are the same in each answer, so every round brings the session one cookie
    // to merge.
    res.set_header("Set-Cookie", "tick=1; path=/");
    res.set_content(std::string(20000, 'x'), "text/html; charset=gbk");
  });
  // Binding on this thread, before the server thread starts, makes the port known for the URL
  // below.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });

  orvanta::Endpoints endpoints;
  endpoints.MarketplaceDomain = "127.0.0.1";
  orvanta::SessionCookie session;
  session.Set("sid=abc; token=def");
  orvanta::HttpClient client(endpoints, session);
  orvanta::HttpRequestOptions options;
  options.url = "http://127.0.0.1:" + std::to_string(port) + "/post";
  options.method = orvanta::HttpMethod::Post;
  options.body = std::string(30000, 'b');
  options.useSession = true;

  // Wall time summed around Request alone; it includes the server thread's handling and the
  // loopback transfer, so it is an upper bound on the client's own share.
  std::chrono::steady_clock::duration total{};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(client.Request(options));
    total += std::chrono::steady_clock::now() - start;
  }
  const double ms = std::chrono::duration<double, std::milli>(total).count() /
                    static_cast<double>(state.iterations());
  state.counters["ms_per_call"] = ms;
  state.counters["budget_ms"] = 5.0;
  // A mean of 2 ms gives 0.4.
  state.counters["ratio"] = ms / 5.0;
  // stop() makes listen_after_bind return, so join() can finish; destroying a thread still
  // joinable would terminate the process.
  server.stop();
  thread.join();
}
BENCHMARK(BM_SessionRequestLoopback)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

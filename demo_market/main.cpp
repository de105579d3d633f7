// orvanta-demo-market [--port N]: serves the demo marketplace on 127.0.0.1 until SIGINT or
// SIGTERM, printing its base address and how to point the program at it.
#include <csignal>
#include <cstdio>
#include <string>

#include "demo_market/DemoMarket.h"
#include "platform/TextUtil.h"

namespace {

void PrintUsage() {
  std::printf("usage: orvanta-demo-market [--port N]\n");
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      port = orvanta::ToIntOrZero(argv[++i]);
    } else if (arg.rfind("--port=", 0) == 0) {
      port = orvanta::ToIntOrZero(arg.substr(7));
    } else if (arg == "--help" || arg == "-h") {
      PrintUsage();
      return 0;
    } else {
      PrintUsage();
      return 2;
    }
  }
  if (port < 0 || port > 65535) {
    std::fprintf(stderr, "orvanta-demo-market: invalid port\n");
    return 2;
  }

  // Block the stop signals before the server starts its threads, so that they inherit the mask
  // and the signal reaches the sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  orvanta::demo::DemoMarket market;
  if (!market.Start(port)) {
    std::fprintf(stderr, "orvanta-demo-market: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  const orvanta::Endpoints& hosts = market.Hosts();
  std::printf("%s\n", market.BaseUrl().c_str());
  std::printf("demo account: %s / %s\n", orvanta::demo::kDemoAccount, orvanta::demo::kDemoPassword);
  std::printf("program: --ConnectToOverride=%s\n", market.ConnectTo().c_str());
  std::printf("browser: --host-resolver-rules=\"%s\"\n",
              orvanta::demo::HostResolverRules(market).c_str());
  std::printf("login page: http://%s/member/signin.htm\n", hosts.MarketplaceLoginHost.c_str());
  std::printf("record: %s%s\n", market.BaseUrl().c_str(), orvanta::demo::kRecordPath);
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  market.Stop();
  return 0;
}

#include "demo_market/DemoMarket.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <condition_variable>
#include <thread>

#include "demo_market/DemoState.h"
#include "demo_market/DemoText.h"
#include "market/FormEncoding.h"
#include "platform/TextUtil.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta::demo {

namespace {

// Long enough for any test that waits on a stalled request; Stop() ends it at once.
constexpr auto kStallLimit = std::chrono::minutes(10);
constexpr size_t kRequestLogLimit = 20000;

std::string HostWithoutPort(const std::string& header) {
  if (!header.empty() && header.front() == '[') {  // [::1]:port
    size_t close = header.find(']');
    return LowerAscii(header.substr(0, close == std::string::npos ? header.size() : close + 1));
  }
  return LowerAscii(header.substr(0, header.find(':')));
}

// Fills each field on its own and keeps a configured value. An empty portal host would leave the
// portal without a name, since SitesFor skips empty hosts.
Endpoints WithDemoDefaults(Endpoints hosts) {
  if (hosts.PortalHost.empty()) hosts.PortalHost = kDemoPortalHost;
  if (hosts.PortalDomain.empty()) hosts.PortalDomain = kDemoPortalDomain;
  return hosts;
}

}  // namespace

struct DemoMarket::Impl {
  explicit Impl(const Endpoints& hosts) : state(WithDemoDefaults(hosts)) {
    AddLoginRoutes(routes);
    AddOfferRoutes(routes);
    AddAlbumRoutes(routes);
    AddToolRoutes(routes);
    AddEditorRoutes(routes);
    // Nothing else sees the state yet; the lock keeps the seeding under the same rule.
    MutexLock lock(state.mu);
    SeedOffers(state);
    SeedAlbums(state);
  }

  void Handle(const httplib::Request& req, httplib::Response& res);
  std::vector<Site> SitesFor(const std::string& host) const;
  Fault FaultFor(const std::string& path) const;
  // Waits up to `limit` or until Stop(); true when stopped.
  bool WaitOrStop(std::chrono::milliseconds limit);

  State state;
  std::vector<Route> routes;  // read-only once serving

  // Doubles as the running flag: Start refuses while it is set, and Stop returns early while it is
  // null.
  std::unique_ptr<httplib::Server> server;
  std::thread listener;

  mutable Mutex faultMu;
  std::map<std::string, Fault> faults GUARDED_BY(faultMu);

  Mutex stopMu;
  std::condition_variable stopCv;
  bool stopping GUARDED_BY(stopMu) = false;
};

std::vector<Site> DemoMarket::Impl::SitesFor(const std::string& host) const {
  std::vector<Site> sites;
  for (Site site : {Site::Home, Site::Login, Site::Member, Site::Offer, Site::Album, Site::Portal,
                    Site::Ping, Site::Search}) {
    std::string own = LowerAscii(state.HostOf(site));
    if (!own.empty() && own == host) sites.push_back(site);
  }
  return sites;
}

Fault DemoMarket::Impl::FaultFor(const std::string& path) const {
  MutexLock lock(faultMu);
  Fault found;
  size_t best = 0;
  for (const auto& [prefix, fault] : faults) {
    if (path.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= best) {
      best = prefix.size();
      found = fault;
    }
  }
  return found;
}

bool DemoMarket::Impl::WaitOrStop(std::chrono::milliseconds limit) {
  MutexLock lock(stopMu);
  return lock.WaitFor(stopCv, limit, [this]() REQUIRES(stopMu) { return stopping; });
}

void DemoMarket::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
  Call call(req);
  call.host = HostWithoutPort(req.get_header_value("Host"));
  size_t mark = req.target.find('?');
  std::string rawPath = req.target.substr(0, mark);
  call.query = mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
  call.path = PercentDecodeBytes(rawPath);
  call.params = SplitFormBody(call.query);
  call.cookies = ParseCookieHeader(req.get_header_value("Cookie"));

  bool isDemoPage = call.path.rfind("/__demo/", 0) == 0;
  if (!isDemoPage) {
    MutexLock lock(state.mu);
    state.requests.push_back(RecordedRequest{req.method, call.host, rawPath, call.query, req.body,
                                             req.get_header_value("Cookie")});
    if (state.requests.size() > kRequestLogLimit) {
      state.requests.erase(state.requests.begin(), state.requests.begin() + kRequestLogLimit / 2);
    }
  }

  Fault fault = isDemoPage ? Fault{} : FaultFor(call.path);
  switch (fault.kind) {
    case Fault::Fail500:
      res.status = 500;
      res.set_content("<html><body>500 Internal Server Error</body></html>",
                      "text/html; charset=utf-8");
      return;
    case Fault::Stall:
      WaitOrStop(kStallLimit);
      res.status = 503;
      res.set_content("stalled", "text/plain");
      return;
    case Fault::Slow:
      if (WaitOrStop(std::chrono::milliseconds(std::max(0, fault.delayMs)))) {
        res.status = 503;
        return;
      }
      break;
    case Fault::CutOff:
      res.status = 200;
      res.set_content_provider(4096, "text/html; charset=gbk",
                               [](size_t, size_t, httplib::DataSink& sink) {
                                 sink.write("<html><body>", 12);
                                 return false;  // abandons the answer: the connection is closed
                               });
      return;
    case Fault::Garbage: {
      std::string bytes(4096, '\0');
      std::uint32_t x = 2463534242u;
      for (char& c : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
      }
      res.status = 200;
      res.set_content(bytes, "text/html; charset=gbk");
      return;
    }
    case Fault::None:
    case Fault::Gateway502:
      break;
  }

  std::vector<Site> sites = SitesFor(call.host);
  call.hostMode = !sites.empty();
  for (const Route& route : routes) {
    if (route.method != req.method) continue;
    bool prefix = !route.path.empty() && route.path.back() == '*';
    bool matches = prefix ? call.path.rfind(route.path.substr(0, route.path.size() - 1), 0) == 0
                          : route.path == call.path;
    if (!matches) continue;
    bool reachable = !call.hostMode || route.site == Site::Demo ||
                     std::find(sites.begin(), sites.end(), route.site) != sites.end();
    if (!reachable) continue;
    route.handler(state, call, res);
    if (fault.kind == Fault::Gateway502) {
      res.status = 502;
      res.headers.clear();
      res.set_content("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
    }
    return;
  }
  SendHtml(res, PageFrame("404", "<p>页面不存在：" + HtmlEscape(call.path) + "</p>", false), false,
           404);
}

DemoMarket::DemoMarket() : DemoMarket(Endpoints{}) {}

DemoMarket::DemoMarket(const Endpoints& hosts) : impl_(std::make_unique<Impl>(hosts)) {}

DemoMarket::~DemoMarket() {
  Stop();
}

bool DemoMarket::Start(int port) {
  if (impl_->server) return false;
  {
    MutexLock lock(impl_->stopMu);
    impl_->stopping = false;
  }
  auto server = std::make_unique<httplib::Server>();
  // One request per connection and a short wait for the first one: an idle or kept-alive
  // connection would otherwise hold a worker, and Stop() would wait for it.
  server->set_keep_alive_max_count(1);
  server->set_keep_alive_timeout(1);
  server->set_payload_max_length(64 * 1024 * 1024);
  Impl* impl = impl_.get();
  auto handler = [impl](const httplib::Request& req, httplib::Response& res) {
    impl->Handle(req, res);
  };
  server->Get(".*", handler);
  server->Post(".*", handler);

  int bound = 0;
  if (port == 0) {
    bound = server->bind_to_any_port("127.0.0.1");
    if (bound <= 0) return false;
  } else {
    if (!server->bind_to_port("127.0.0.1", port)) return false;
    bound = port;
  }
  impl_->state.port = bound;
  impl_->server = std::move(server);
  httplib::Server* raw = impl_->server.get();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  impl_->listener = std::thread([raw, finished] {
    raw->listen_after_bind();
    *finished = true;
  });
  // httplib's stop() does nothing until the listening loop has begun; wait for it so that a
  // Stop() right after Start() cannot leave the loop running forever.
  while (!raw->is_running() && !*finished) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!raw->is_running()) {
    impl_->listener.join();
    impl_->server.reset();
    return false;
  }
  return true;
}

void DemoMarket::Stop() {
  if (!impl_ || !impl_->server) return;
  {
    MutexLock lock(impl_->stopMu);
    impl_->stopping = true;
  }
  impl_->stopCv.notify_all();
  impl_->server->stop();
  if (impl_->listener.joinable()) impl_->listener.join();
  impl_->server.reset();
}

int DemoMarket::Port() const {
  return impl_->state.port;
}

std::string DemoMarket::BaseUrl() const {
  return "http://" + ConnectTo();
}

std::string DemoMarket::ConnectTo() const {
  return "127.0.0.1:" + std::to_string(impl_->state.port);
}

const Endpoints& DemoMarket::Hosts() const {
  return impl_->state.hosts;
}

void DemoMarket::SetFault(const std::string& pathPrefix, Fault f) {
  MutexLock lock(impl_->faultMu);
  if (f.kind == Fault::None) {
    impl_->faults.erase(pathPrefix);
  } else {
    impl_->faults[pathPrefix] = f;
  }
}

void DemoMarket::SetSuccessText(const std::string& utf8Text) {
  MutexLock lock(impl_->state.mu);
  impl_->state.successText = utf8Text;
}

void DemoMarket::SetFailingDeletion(const std::string& itemId) {
  MutexLock lock(impl_->state.mu);
  impl_->state.failingDeletions.insert(itemId);
}

void DemoMarket::SetWordedRefusal(const std::string& itemId, const std::string& words) {
  MutexLock lock(impl_->state.mu);
  if (words.empty()) {
    impl_->state.wordedRefusals.erase(itemId);
  } else {
    impl_->state.wordedRefusals[itemId] = words;
  }
}

void DemoMarket::InterruptOfferList(int page, const std::string& bodyHtml) {
  MutexLock lock(impl_->state.mu);
  impl_->state.listInterruptionPage = page;
  impl_->state.listInterruption = bodyHtml;
}

bool DemoMarket::DropOffer(const std::string& offerId) {
  MutexLock lock(impl_->state.mu);
  return std::erase_if(impl_->state.offers, [&](const OfferEntry& offer) {
           return std::to_string(offer.id) == offerId;
         }) > 0;
}

void DemoMarket::ExpirePortalSessions() {
  MutexLock lock(impl_->state.mu);
  impl_->state.portalSessions.clear();
}

void DemoMarket::ExpireMarketSessions() {
  MutexLock lock(impl_->state.mu);
  impl_->state.sessions.clear();
}

void DemoMarket::EndLoginsAfterOffers(int n) {
  MutexLock lock(impl_->state.mu);
  impl_->state.endLoginsAfter = std::max(n, 0);
}

void DemoMarket::AskVerificationAfterOffers(int n, int times) {
  MutexLock lock(impl_->state.mu);
  impl_->state.verifyAfter = std::max(n, 0);
  impl_->state.verifications = std::max(times, 0);
}

void DemoMarket::SetPassword(const std::string& account, const std::string& password) {
  MutexLock lock(impl_->state.mu);
  impl_->state.passwords[account] = password;
}

void DemoMarket::SetUpdateInfo(const UpdateInfo& info) {
  MutexLock lock(impl_->state.mu);
  impl_->state.update = info;
}

std::vector<RecordedRequest> DemoMarket::Requests() const {
  MutexLock lock(impl_->state.mu);
  return {impl_->state.requests.begin(), impl_->state.requests.end()};
}

std::string DemoMarket::RecordJson() const {
  return BuildRecordJson(impl_->state);
}

void DemoMarket::ClearRecord() {
  State& s = impl_->state;
  MutexLock lock(s.mu);
  s.recOffers.clear();
  s.recPings.clear();
  s.recDeletions.clear();
  s.recRefreshes.clear();
  s.recLogins.clear();
  s.requests.clear();
}

Endpoints DemoEndpoints(const DemoMarket& market) {
  Endpoints endpoints = market.Hosts();
  endpoints.ConnectToOverride = market.ConnectTo();
  endpoints.UpdateServiceUrl = market.BaseUrl() + kUpdateInfoPath;
  endpoints.OnlineEditorUrl = market.BaseUrl() + kEditorPath;
  return endpoints;
}

std::string HostResolverRules(const DemoMarket& market) {
  const Endpoints& hosts = market.Hosts();
  std::string target = market.ConnectTo();
  std::vector<std::string> names;
  // The wildcard covers the whole marketplace domain; the single hosts follow because they may be
  // configured outside it. Names already listed are skipped.
  if (!hosts.MarketplaceDomain.empty()) names.push_back("*." + hosts.MarketplaceDomain);
  for (const std::string* host :
       {&hosts.MarketplaceHomeHost, &hosts.MarketplaceLoginHost, &hosts.MarketplaceMemberHost,
        &hosts.MarketplaceOfferHost, &hosts.MarketplaceAlbumHost, &hosts.PortalHost,
        &hosts.BaiduPingHost, &hosts.BaiduSearchHost}) {
    if (!host->empty() && std::find(names.begin(), names.end(), *host) == names.end()) {
      names.push_back(*host);
    }
  }
  std::string rules;
  for (const std::string& name : names) {
    if (!rules.empty()) rules += ", ";
    rules += "MAP " + name + " " + target;
  }
  return rules;
}

}  // namespace orvanta::demo

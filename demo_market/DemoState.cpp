#include "demo_market/DemoState.h"

namespace orvanta::demo {

std::string Call::Param(const std::string& name) const {
  for (const auto& [key, value] : params) {
    // The first match wins; a missing parameter and an empty one look the same to the caller.
    if (key == name) return value;
  }
  return std::string();
}

State::State(const Endpoints& hostsIn) : hosts(hostsIn), rng_(std::random_device{}()) {
  passwords[kDemoAccount] = kDemoPassword;
}

std::string State::HostOf(Site site) const {
  switch (site) {
    case Site::Home:
      return hosts.MarketplaceHomeHost;
    case Site::Login:
      return hosts.MarketplaceLoginHost;
    case Site::Member:
      return hosts.MarketplaceMemberHost;
    case Site::Offer:
      return hosts.MarketplaceOfferHost;
    case Site::Album:
      return hosts.MarketplaceAlbumHost;
    case Site::Portal:
      return hosts.PortalHost;
    case Site::Ping:
      return hosts.BaiduPingHost;
    case Site::Search:
      return hosts.BaiduSearchHost;
    case Site::Demo:
      return std::string();
  }
  return std::string();
}

std::string State::Url(const Call& call, Site site, const std::string& path, bool alternate) const {
  std::string host = HostOf(site);
  // A site without a host falls through to the server's own address even in host mode.
  if (call.hostMode && !host.empty()) return "http://" + host + path;
  return std::string("http://") + (alternate ? "localhost:" : "127.0.0.1:") + std::to_string(port) +
         path;
}

std::string State::RootDomainAttribute(const Call& call) const {
  const std::string& domain = hosts.MarketplaceDomain;
  if (domain.empty() || call.host.size() < domain.size()) return std::string();
  // The dot check stops look-alikes: for domain "example.com", host "notexample.com" ends the
  // same, but the character before the match is 't'.
  bool inside = call.host == domain ||
                (call.host.size() > domain.size() &&
                 call.host.compare(call.host.size() - domain.size(), domain.size(), domain) == 0 &&
                 call.host[call.host.size() - domain.size() - 1] == '.');
  return inside ? "; Domain=." + domain : std::string();
}

void State::Record(std::vector<std::string>& list, std::string entry) {
  constexpr size_t kLimit = 10000;
  // Drops 1000 entries at once, so the costly shift of the vector happens once per 1000 appends,
  // not on each one.
  if (list.size() >= kLimit) list.erase(list.begin(), list.begin() + kLimit / 10);
  list.push_back(std::move(entry));
}

std::string State::RandomToken(size_t length) {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The array holds 62 characters plus the terminating null, so sizeof is 63 and the last valid
  // index 61.
  std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
  std::string token;
  for (size_t i = 0; i < length; ++i) token += kAlphabet[pick(rng_)];
  return token;
}

const Session* State::FindSession(const Call& call) const {
  auto cookie = call.cookies.find(kSessionCookie);
  if (cookie == call.cookies.end()) return nullptr;
  auto session = sessions.find(cookie->second);
  // Points into the map, so use it only while mu is held.
  return session == sessions.end() ? nullptr : &session->second;
}

namespace {

void AppendArray(std::string& json, const char* name, const std::vector<std::string>& items,
                 bool last) {
  json += "\"";
  json += name;
  json += "\":[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) json += ",";
    // Items are inserted unescaped, because each is already JSON text.
    json += "\n  " + items[i];
  }
  json += last ? "]\n" : "],\n";
}

}  // namespace

std::string BuildRecordJson(const State& state) {
  MutexLock lock(state.mu);
  std::string json = "{";
  AppendArray(json, "offers", state.recOffers, false);
  AppendArray(json, "pings", state.recPings, false);
  AppendArray(json, "deletions", state.recDeletions, false);
  AppendArray(json, "refreshes", state.recRefreshes, false);
  AppendArray(json, "logins", state.recLogins, true);
  json += "}";
  return json;
}

}  // namespace orvanta::demo

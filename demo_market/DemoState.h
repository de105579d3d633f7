// Inside of the demo marketplace: the shared state of all demo sites and the routing types the
// page files register with. Not part of the public interface.
//
// Thread-safety: State is touched by the server's worker threads at once; every member below
// `mu` is guarded by it. Handlers take the lock for short sections only and never while they
// sleep or wait.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo_market/DemoMarket.h"
#include "platform/ThreadAnnotations.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace orvanta::demo {

enum class Site { Home, Login, Member, Offer, Album, Portal, Ping, Search, Demo };

struct OfferEntry {
  long id = 0;
  std::string subject;
  std::string date;  // "2026-12-13 18:40"
  std::string account;
};

struct Album {
  std::string id;
  std::string name;
  int imageCount = 0;
};

struct Session {
  std::string account;
  std::string csrf;
};

// One request as the handlers see it.
struct Call {
  explicit Call(const httplib::Request& request) : req(request) {}
  const httplib::Request& req;
  std::string host;       // Host header without port, lower case
  bool hostMode = false;  // the Host named a configured site
  std::string path;       // decoded path
  std::string query;      // raw query
  std::map<std::string, std::string> cookies;
  // Query parameters, percent-decoded bytes.
  std::vector<std::pair<std::string, std::string>> params;
  std::string Param(const std::string& name) const;
};

class State {
 public:
  State(const Endpoints& hosts);

  const Endpoints hosts;
  int port = 0;  // set before serving; read-only while serving

  // Host of a site, or empty when the site has none configured.
  std::string HostOf(Site site) const;
  // Absolute address of `path` on `site` as the caller's browser should use it: the site's host
  // in host mode, otherwise this server's own address (alternate = "localhost", the second
  // origin the login frame needs).
  std::string Url(const Call& call, Site site, const std::string& path,
                  bool alternate = false) const;
  // "; Domain=.<MarketplaceDomain>" when the call's host lies in the marketplace domain.
  std::string RootDomainAttribute(const Call& call) const;

  mutable Mutex mu;
  std::map<std::string, std::string> passwords GUARDED_BY(mu);  // account -> password
  std::map<std::string, Session> sessions GUARDED_BY(mu);       // session token -> session
  std::map<std::string, std::string> tickets GUARDED_BY(mu);  // one-time login ticket -> token
  std::map<std::string, std::string> captchas GUARDED_BY(mu);  // challenge -> code
  std::set<std::string> needCaptcha GUARDED_BY(mu);            // accounts
  std::vector<OfferEntry> offers GUARDED_BY(mu);               // newest first
  long nextOfferId GUARDED_BY(mu) = 0;
  std::vector<Album> albums GUARDED_BY(mu);
  std::string successText GUARDED_BY(mu) = kDefaultSuccessText;
  // Offer IDs whose portal deletion is refused.
  std::set<std::string> failingDeletions GUARDED_BY(mu);
  // Offer IDs whose deletion is refused in the portal's own words (a plain 200 page, no alert):
  // the offer stays. ID -> the words.
  std::map<std::string, std::string> wordedRefusals GUARDED_BY(mu);
  // The offer list's page that answers `listInterruption` (a page without rows) instead; 0: none.
  int listInterruptionPage GUARDED_BY(mu) = 0;
  std::string listInterruption GUARDED_BY(mu);
  std::set<std::string> portalSessions GUARDED_BY(mu);  // cookie values of live portal logins
  // Accepted offers after which every marketplace login ends (0: never).
  int endLoginsAfter GUARDED_BY(mu) = 0;
  // Accepted offers before the next submissions get the verification page, and how many do.
  int verifyAfter GUARDED_BY(mu) = 0;
  int verifications GUARDED_BY(mu) = 0;
  UpdateInfo update GUARDED_BY(mu);

  // Records, each entry one JSON object text.
  std::vector<std::string> recOffers GUARDED_BY(mu), recPings GUARDED_BY(mu),
      recDeletions GUARDED_BY(mu), recRefreshes GUARDED_BY(mu), recLogins GUARDED_BY(mu);
  std::deque<RecordedRequest> requests GUARDED_BY(mu);

  // Appends to one of the rec* lists, dropping the oldest entries past a bound so that a long
  // demo session does not grow without limit.
  void Record(std::vector<std::string>& list, std::string entry) REQUIRES(mu);
  std::string RandomToken(size_t length) REQUIRES(mu);
  // The session named by the call's cookie, or nullptr.
  const Session* FindSession(const Call& call) const REQUIRES(mu);

 private:
  std::mt19937_64 rng_;
};

inline constexpr const char* kSessionCookie = "cookie2";

using Handler = std::function<void(State&, const Call&, httplib::Response&)>;

struct Route {
  Site site;
  std::string method;  // "GET" or "POST"
  std::string path;    // a final "*" matches any rest
  Handler handler;
};

// The record as JSON (see DemoMarket::RecordJson). Takes mu.
std::string BuildRecordJson(const State& state);

void AddLoginRoutes(std::vector<Route>& routes);
void AddOfferRoutes(std::vector<Route>& routes);
void AddAlbumRoutes(std::vector<Route>& routes);
void AddToolRoutes(std::vector<Route>& routes);
void AddEditorRoutes(std::vector<Route>& routes);

// Seeds offers and albums.
void SeedOffers(State& state) REQUIRES(state.mu);
void SeedAlbums(State& state) REQUIRES(state.mu);

}  // namespace orvanta::demo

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
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo_market/DemoMarket.h"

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

  mutable std::mutex mu;
  std::map<std::string, std::string> passwords;  // account -> password
  std::map<std::string, Session> sessions;       // session token -> session
  std::map<std::string, std::string> tickets;    // one-time login ticket -> session token
  std::map<std::string, std::string> captchas;   // challenge -> code
  std::set<std::string> needCaptcha;             // accounts
  std::vector<OfferEntry> offers;                // newest first
  long nextOfferId = 0;
  std::vector<Album> albums;
  std::string successText = kDefaultSuccessText;
  std::set<std::string> failingDeletions;  // offer IDs whose portal deletion is refused
  // Offer IDs whose deletion is refused in the portal's own words (a plain 200 page, no alert):
  // the offer stays. ID -> the words.
  std::map<std::string, std::string> wordedRefusals;
  // The offer list's page that answers `listInterruption` (a page without rows) instead; 0: none.
  int listInterruptionPage = 0;
  std::string listInterruption;
  std::set<std::string> portalSessions;    // portal cookie values of live portal logins
  // Accepted offers after which every marketplace login ends (0: never).
  int endLoginsAfter = 0;
  // Accepted offers before the next submissions get the verification page, and how many do.
  int verifyAfter = 0;
  int verifications = 0;
  UpdateInfo update;

  // Records, each entry one JSON object text.
  std::vector<std::string> recOffers, recPings, recDeletions, recRefreshes, recLogins;
  std::deque<RecordedRequest> requests;

  // Appends to one of the rec* lists, dropping the oldest entries past a bound so that a long
  // demo session does not grow without limit. REQUIRES: mu held.
  void Record(std::vector<std::string>& list, std::string entry);
  // REQUIRES: mu held.
  std::string RandomToken(size_t length);
  // The session named by the call's cookie, or nullptr. REQUIRES: mu held.
  const Session* FindSession(const Call& call) const;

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

// Seeds offers and albums. REQUIRES: mu held (or State not yet shared).
void SeedOffers(State& state);
void SeedAlbums(State& state);

}  // namespace orvanta::demo

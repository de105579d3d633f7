/*
 * Builds one comma-separated rule string that maps each distinct usable endpoint host to the
 * override, in list order.
 */
#include "market/HostMapping.h"

#include <set>

namespace orvanta {

std::string HostResolverRules(const Endpoints& e) {
  if (e.ConnectToOverride.empty()) return std::string();
  std::set<std::string> seen;
  std::string rules;
  for (const std::string* host :
       {&e.MarketplaceHomeHost, &e.MarketplaceMemberHost, &e.MarketplaceLoginHost,
        &e.MarketplaceOfferHost, &e.MarketplaceAlbumHost, &e.PortalHost, &e.BaiduPingHost,
        &e.BaiduSearchHost}) {
    // Only plain host names: nothing that could break the rule list.
    if (host->empty() || host->find_first_of(" ,:/") != std::string::npos) continue;
    // Endpoints may share a host; insert reports false for a repeat, so two equal entries give a
    // single MAP rule.
    if (!seen.insert(*host).second) continue;
    if (!rules.empty()) rules += ", ";
    rules += "MAP " + *host + " " + e.ConnectToOverride;
  }
  return rules;
}

}  // namespace orvanta

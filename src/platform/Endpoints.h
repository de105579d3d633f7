// Endpoint settings: every outside host the program talks to, in one place.
//
// Defaults are the real services' hosts. They are overridden by an optional `endpoints.ini`
// beside the program (section [Endpoints], keys named like the fields below) and then by
// command-line options (--MarketplaceOfferHost=host ...). `--demo` points every marketplace,
// portal, ping, search and update endpoint at the in-process demo marketplace.
// The paths the program uses with these hosts are fixed in the code that uses them.
// Thread-safety: a plain value; the app builds it once at start and hands out copies.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace orvanta {

struct Endpoints {
  std::string MarketplaceDomain = "1688.com";
  std::string MarketplaceHomeHost = "www.1688.com";
  std::string MarketplaceMemberHost = "work.1688.com";
  std::string MarketplaceLoginHost = "login.1688.com";
  std::string MarketplaceOfferHost = "offer.1688.com";
  std::string MarketplaceAlbumHost = "photo.1688.com";
  // The chemical-industry portal and the update service have no public default: the features
  // that need them report that they are not set.
  std::string PortalHost;
  std::string PortalDomain;
  std::string BaiduPingHost = "ping.baidu.com";
  std::string BaiduSearchHost = "www.baidu.com";
  std::string UpdateServiceUrl;
  std::string OnlineEditorUrl =
      "https://www.baidu.com/s?wd=%E5%9C%A8%E7%BA%BF%E7%BD%91%E9%A1%B5%E7%BC%96%E8%BE%91%E5%99%A8";
  // When not empty, every HTTP request connects to this "host:port" instead, whatever its host
  // (the demo marketplace answers all hosts on one port, choosing by the Host header).
  std::string ConnectToOverride;
  // CA bundle for TLS verification of test hosts; empty means the system's store.
  std::string CaFile;

  // "http://" + MarketplaceOfferHost + "/offer/post/fill_product_info.htm"
  [[nodiscard]] std::string OfferFormAddress() const;
};

// Reads `endpoints.ini` in `programDirectory` (missing file: no change) and then the
// "--Name=value" options in `args`, over the built-in defaults. Unknown keys, other arguments
// ("--demo" included: the app acts on it) and values that `SetEndpoint` refuses are ignored.
// This is the one place that reads endpoint settings.
[[nodiscard]] Endpoints LoadEndpoints(const std::string& programDirectory,
                                      const std::vector<std::string>& args);

// Applies one "Name" = "value" setting (name in any letter case, value trimmed); false when the
// name is unknown or the value unfit: host and domain settings (ConnectToOverride included) take
// only host-name characters, an optional ":port" and IPv6 brackets; address settings must start
// with "http://" or "https://" and hold no blank or control character.
bool SetEndpoint(Endpoints& endpoints, const std::string& name, const std::string& value);

}  // namespace orvanta

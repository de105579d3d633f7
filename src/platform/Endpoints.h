// Endpoint settings: every outside host the program talks to, in one place.
//
// Defaults are the real services' hosts. They are overridden by an optional `endpoints.ini`
// beside the program (section [Endpoints], keys named like the fields below) and then by
// command-line options (--MarketplaceOfferHost=host ...). `--demo` points every marketplace,
// portal, ping, search and update endpoint at the in-process demo marketplace.
// The paths the program uses with these hosts are fixed in the code that uses them.
// Thread-safety: a plain value; the app builds it once at start and hands out copies. What the
// settings window changes while the program runs lives in EndpointSettings.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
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

  // "http://" + MarketplaceOfferHost + "/offer/post/fill_product_info.htm" (empty without a host)
  [[nodiscard]] std::string OfferFormAddress() const;
};

// "http://" + host + pathAndQuery, or empty when `host` is empty: a missing setting must never
// become a request to "http:///…" (an empty address is refused by the HTTP client without a
// request).
[[nodiscard]] std::string HttpAddress(std::string_view host, std::string_view pathAndQuery);

// Reads `endpoints.ini` in `programDirectory` (missing file: no change) and then the
// "--Name=value" options in `args`, over the built-in defaults. Unknown keys, other arguments
// ("--demo" included: the app acts on it) and values that `SetEndpoint` refuses are ignored.
// This is the one place that reads endpoint settings.
[[nodiscard]] Endpoints LoadEndpoints(const std::string& programDirectory,
                                      const std::vector<std::string>& args);

// `base` with the [Endpoints] section of the INI file at `iniPath` applied (missing file: `base`).
[[nodiscard]] Endpoints ApplyEndpointsFile(Endpoints base, const std::string& iniPath);

// The "--Name=value" options of `args` that SetEndpoint accepts, in order, each name spelled as
// the Endpoints field is ("--portalhost=x" gives {"PortalHost", "x"}); the last one of a name wins.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> CommandLineEndpoints(
    const std::vector<std::string>& args);

// Applies one "Name" = "value" setting (name in any letter case, value trimmed); false when the
// name is unknown or EndpointProblem refuses the value.
bool SetEndpoint(Endpoints& endpoints, const std::string& name, const std::string& value);

// Why `value` (trimmed) cannot be the setting `name`, as a short Chinese reason; empty when it
// can. An empty value ("not set") is accepted only by the settings whose built-in value is empty
// (the portal, the update service, the connection override and the CA file). Host settings
// (ConnectToOverride included) follow HostNameProblem with an optional port; the two domains
// (MarketplaceDomain, PortalDomain) take no port; address settings follow WebAddressProblem.
[[nodiscard]] std::string EndpointProblem(std::string_view name, std::string_view value);

// The field's name as Endpoints spells it when `name` names one in any letter case; else empty.
[[nodiscard]] std::string EndpointName(std::string_view name);

// The value of the setting `name` (any letter case); empty for an unknown name.
[[nodiscard]] std::string EndpointValue(const Endpoints& endpoints, std::string_view name);

// The Chinese name the settings window gives the setting ("门户网站主机" for PortalHost).
[[nodiscard]] std::string EndpointLabel(std::string_view name);

// "未设置" + the labels of the empty settings among `names` (joined by "和") +
// "，请在“设置”中填写"; empty when none of them is empty.
[[nodiscard]] std::string MissingSettingsText(const Endpoints& endpoints,
                                              std::initializer_list<std::string_view> names);

}  // namespace orvanta

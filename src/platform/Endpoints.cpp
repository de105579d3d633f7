#include "platform/Endpoints.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/Ini.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

enum class Kind { Host, Url, Path };

struct Field {
  const char* name;
  std::string Endpoints::*member;
  Kind kind;
};

constexpr std::array kFields = {
    Field{"MarketplaceDomain", &Endpoints::MarketplaceDomain, Kind::Host},
    Field{"MarketplaceHomeHost", &Endpoints::MarketplaceHomeHost, Kind::Host},
    Field{"MarketplaceMemberHost", &Endpoints::MarketplaceMemberHost, Kind::Host},
    Field{"MarketplaceLoginHost", &Endpoints::MarketplaceLoginHost, Kind::Host},
    Field{"MarketplaceOfferHost", &Endpoints::MarketplaceOfferHost, Kind::Host},
    Field{"MarketplaceAlbumHost", &Endpoints::MarketplaceAlbumHost, Kind::Host},
    Field{"PortalHost", &Endpoints::PortalHost, Kind::Host},
    Field{"PortalDomain", &Endpoints::PortalDomain, Kind::Host},
    Field{"BaiduPingHost", &Endpoints::BaiduPingHost, Kind::Host},
    Field{"BaiduSearchHost", &Endpoints::BaiduSearchHost, Kind::Host},
    Field{"UpdateServiceUrl", &Endpoints::UpdateServiceUrl, Kind::Url},
    Field{"OnlineEditorUrl", &Endpoints::OnlineEditorUrl, Kind::Url},
    Field{"ConnectToOverride", &Endpoints::ConnectToOverride, Kind::Host},
    Field{"CaFile", &Endpoints::CaFile, Kind::Path},
};

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Host settings are spliced into addresses ("http://" + host + path): only host-name characters,
// an optional port and IPv6 brackets, so a setting can never smuggle in a path, user part or a
// line break.
bool AcceptableHost(std::string_view v) {
  return std::all_of(v.begin(), v.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
  });
}

bool AcceptableUrl(std::string_view v) {
  if (v.empty()) return true;
  if (!v.starts_with("http://") && !v.starts_with("https://")) return false;
  return std::none_of(v.begin(), v.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
  });
}

bool AcceptablePath(std::string_view v) {
  return std::none_of(v.begin(), v.end(),
                      [](char c) { return c == '\0' || c == '\r' || c == '\n'; });
}

}  // namespace

std::string Endpoints::OfferFormAddress() const {
  return "http://" + MarketplaceOfferHost + "/offer/post/fill_product_info.htm";
}

bool SetEndpoint(Endpoints& endpoints, const std::string& name, const std::string& value) {
  const std::string v(TrimBlanks(value));
  for (const Field& field : kFields) {
    if (!SameNameIgnoringCase(field.name, TrimBlanks(name))) continue;
    const bool ok = field.kind == Kind::Host  ? AcceptableHost(v)
                    : field.kind == Kind::Url ? AcceptableUrl(v)
                                              : AcceptablePath(v);
    if (!ok) return false;
    endpoints.*field.member = v;
    return true;
  }
  return false;
}

Endpoints LoadEndpoints(const std::string& programDirectory, const std::vector<std::string>& args) {
  Endpoints endpoints;
  const std::string dir = programDirectory.empty() ? std::string(".") : programDirectory;
  for (const auto& [name, value] : ReadIniSection(dir + "/endpoints.ini", "Endpoints")) {
    (void)SetEndpoint(endpoints, name, value);
  }
  for (const std::string& arg : args) {
    if (!arg.starts_with("--")) continue;
    size_t eq = arg.find('=');
    if (eq == std::string::npos) continue;
    (void)SetEndpoint(endpoints, arg.substr(2, eq - 2), arg.substr(eq + 1));
  }
  return endpoints;
}

}  // namespace orvanta

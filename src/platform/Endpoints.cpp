#include "platform/Endpoints.h"

#include <algorithm>
#include <array>

#include "platform/HostName.h"
#include "platform/Ini.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

// A new kind needs its own case in EndpointProblem's switch; without one, the final return there
// accepts whatever non-empty value comes in.
enum class Kind { Host, Domain, Url, Path };

struct Field {
  const char* name;
  std::string Endpoints::*member;
  Kind kind;
  const char* label;  // as the settings window names it
};

// A member of Endpoints without a row here cannot be read or set by name. The row's name is also
// the spelling that EndpointName and CommandLineEndpoints return.
constexpr std::array kFields = {
    Field{"MarketplaceDomain", &Endpoints::MarketplaceDomain, Kind::Domain, "阿里巴巴域名"},
    Field{"MarketplaceHomeHost", &Endpoints::MarketplaceHomeHost, Kind::Host, "阿里巴巴首页主机"},
    Field{"MarketplaceMemberHost", &Endpoints::MarketplaceMemberHost, Kind::Host, "工作台主机"},
    Field{"MarketplaceLoginHost", &Endpoints::MarketplaceLoginHost, Kind::Host, "登录主机"},
    Field{"MarketplaceOfferHost", &Endpoints::MarketplaceOfferHost, Kind::Host, "发布信息主机"},
    Field{"MarketplaceAlbumHost", &Endpoints::MarketplaceAlbumHost, Kind::Host, "相册主机"},
    Field{"PortalHost", &Endpoints::PortalHost, Kind::Host, "门户网站主机"},
    Field{"PortalDomain", &Endpoints::PortalDomain, Kind::Domain, "门户网站域名"},
    Field{"BaiduPingHost", &Endpoints::BaiduPingHost, Kind::Host, "百度推送主机"},
    Field{"BaiduSearchHost", &Endpoints::BaiduSearchHost, Kind::Host, "百度搜索主机"},
    Field{"UpdateServiceUrl", &Endpoints::UpdateServiceUrl, Kind::Url, "更新地址"},
    Field{"OnlineEditorUrl", &Endpoints::OnlineEditorUrl, Kind::Url, "网页编辑器地址"},
    Field{"ConnectToOverride", &Endpoints::ConnectToOverride, Kind::Host, "连接转向"},
    Field{"CaFile", &Endpoints::CaFile, Kind::Path, "证书文件"},
};

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

// Scans the table for the trimmed name. The pointer stays valid for the whole run, as kFields is
// static; null means an unknown name, so callers test it before use.
const Field* FindField(std::string_view name) {
  const std::string_view wanted = TrimBlanks(name);
  for (const Field& field : kFields) {
    if (SameNameIgnoringCase(field.name, wanted)) return &field;
  }
  return nullptr;
}

// Refuses the bytes that would split a line or cut a C string short; whether the file exists is
// not checked.
bool AcceptablePath(std::string_view v) {
  return std::none_of(v.begin(), v.end(),
                      [](char c) { return c == '\0' || c == '\r' || c == '\n'; });
}

}  // namespace

std::string HttpAddress(std::string_view host, std::string_view pathAndQuery) {
  if (host.empty()) return {};
  std::string address = "http://";
  address += host;
  address += pathAndQuery;
  return address;
}

std::string Endpoints::OfferFormAddress() const {
  return HttpAddress(MarketplaceOfferHost, "/offer/post/fill_product_info.htm");
}

std::string EndpointProblem(std::string_view name, std::string_view value) {
  const Field* field = FindField(name);
  if (!field) return "未知的设置";
  // Judged in the trimmed form that SetEndpoint stores, so blanks around a value neither fail the
  // check nor get in.
  const std::string_view v = TrimBlanks(value);
  // A setting with a built-in value would only break the feature behind it when emptied; one
  // without (the portal, the update service) is simply not set.
  if (v.empty()) return (Endpoints{}.*field->member).empty() ? std::string() : "不能为空";
  // Host settings are spliced into addresses ("http://" + host + path): nothing but a host and
  // its port may get in, so a setting can never smuggle in a path, user part or a line break.
  switch (field->kind) {
    case Kind::Host:
      return HostNameProblem(v, PortRule::kAllowed);
    case Kind::Domain:
      return HostNameProblem(v, PortRule::kRefused);
    case Kind::Url:
      return WebAddressProblem(v);
    case Kind::Path:
      return AcceptablePath(v) ? std::string() : "含有换行或控制字符";
  }
  return {};
}

std::string EndpointName(std::string_view name) {
  const Field* field = FindField(name);
  return field ? field->name : std::string();
}

std::string EndpointValue(const Endpoints& endpoints, std::string_view name) {
  const Field* field = FindField(name);
  return field ? endpoints.*field->member : std::string();
}

std::string EndpointLabel(std::string_view name) {
  const Field* field = FindField(name);
  return field ? field->label : std::string();
}

std::string MissingSettingsText(const Endpoints& endpoints,
                                std::initializer_list<std::string_view> names) {
  std::string missing;
  for (std::string_view name : names) {
    if (!EndpointValue(endpoints, name).empty()) continue;
    if (!missing.empty()) missing += "和";
    missing += EndpointLabel(name);
  }
  return missing.empty() ? missing : "未设置" + missing + "，请在“设置”中填写";
}

bool SetEndpoint(Endpoints& endpoints, const std::string& name, const std::string& value) {
  const Field* field = FindField(name);
  if (!field || !EndpointProblem(name, value).empty()) return false;
  endpoints.*field->member = std::string(TrimBlanks(value));
  return true;
}

Endpoints ApplyEndpointsFile(Endpoints base, const std::string& iniPath) {
  for (const auto& [name, value] : ReadIniSection(iniPath, "Endpoints")) {
    (void)SetEndpoint(base, name, value);
  }
  return base;
}

std::vector<std::pair<std::string, std::string>> CommandLineEndpoints(
    const std::vector<std::string>& args) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& arg : args) {
    if (!arg.starts_with("--")) continue;
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) continue;
    // The first "=" ends the name, so a value may contain more of them. For --PortalHost=x eq is
    // 12 and the name is the 10 characters from index 2. The leading dashes make eq at least 2, so
    // the subtraction cannot wrap.
    const std::string name = arg.substr(2, eq - 2);
    const std::string value = arg.substr(eq + 1);
    const Field* field = FindField(name);
    if (!field || !EndpointProblem(name, value).empty()) continue;
    // Only an accepted option displaces an earlier one: --PortalHost=a --portalhost=b leaves b,
    // while a malformed second value leaves a in place.
    std::erase_if(out, [&](const auto& kv) { return kv.first == field->name; });
    out.emplace_back(field->name, std::string(TrimBlanks(value)));
  }
  return out;
}

Endpoints LoadEndpoints(const std::string& programDirectory, const std::vector<std::string>& args) {
  // An empty directory would otherwise turn the path into /endpoints.ini at the file system root.
  const std::string dir = programDirectory.empty() ? std::string(".") : programDirectory;
  Endpoints endpoints = ApplyEndpointsFile(Endpoints{}, dir + "/endpoints.ini");
  for (const auto& [name, value] : CommandLineEndpoints(args)) {
    (void)SetEndpoint(endpoints, name, value);
  }
  return endpoints;
}

}  // namespace orvanta

#include "app/EndpointsAtStart.h"

#include <QDir>
#include <filesystem>

#include "demo_market/DemoMarket.h"
#include "platform/AtomicFile.h"
#include "platform/EndpointsFile.h"
#include "platform/IniEdit.h"
#include "app/AppState.h"
#include "shell/DemoFolders.h"

namespace orvanta::ui {
namespace {

// The settings the window shows, written into a new demo file so that every one has its line.
constexpr const char* kDemoFileKeys[] = {
    "MarketplaceDomain",    "MarketplaceHomeHost", "MarketplaceMemberHost", "MarketplaceLoginHost",
    "MarketplaceOfferHost", "MarketplaceAlbumHost", "PortalHost",          "PortalDomain",
    "BaiduPingHost",        "BaiduSearchHost",      "UpdateServiceUrl"};

// A demo folder that cannot be written only costs the file: the demo runs on its defaults, and
// the settings window says why it cannot save.
void WriteDemoFileOnce(const std::string& path, const Endpoints& hosts) {
  std::error_code ec;
  // An existing file is left alone, so edited hosts survive the next start; a failed check also
  // counts as a reason not to write.
  if (std::filesystem::exists(path, ec) || ec) return;
  std::vector<IniEdit> edits;
  for (const char* key : kDemoFileKeys) edits.push_back({key, EndpointValue(hosts, key)});
  (void)WriteFileAtomically(
      path, EditIniText("; Orvanta 演示模式的网址设置：只用于演示。删除演示文件夹即可恢复。\n",
                        kEndpointsSection, edits));
}

}  // namespace

Endpoints DemoDefaultEndpoints() {
  Endpoints hosts;
  hosts.PortalHost = demo::kDemoPortalHost;
  hosts.PortalDomain = demo::kDemoPortalDomain;
  hosts.UpdateServiceUrl = std::string("http://update.") + demo::kDemoPortalDomain + demo::kUpdateInfoPath;
  return hosts;
}

void LoadEndpointsAtStart(AppState& state, const std::vector<std::string>& args) {
  EndpointSettings::Sources sources;
  if (state.demoMode) {
    const QString folder = DemoDirectory();
    QDir().mkpath(folder);
    sources.filePath = (folder + QLatin1Char('/') + QLatin1String(kEndpointsFileName)).toStdString();
    sources.defaults = DemoDefaultEndpoints();
    // Written before the command line is read, so one-off arguments never end up in the file.
    WriteDemoFileOnce(sources.filePath, sources.defaults);
  } else {
    // An empty directory becomes "." so that the path stays relative instead of pointing at the
    // file system's root.
    const std::string dir = state.ProgramDirectory.empty() ? "." : state.ProgramDirectory;
    sources.filePath = dir + "/" + kEndpointsFileName;
  }
  sources.commandLine = CommandLineEndpoints(args);
  Endpoints endpoints = ApplyEndpointsFile(sources.defaults, sources.filePath);
  for (const auto& [name, value] : sources.commandLine) (void)SetEndpoint(endpoints, name, value);
  state.endpoints = std::move(endpoints);
  // Moved last, because the steps above still read the path, the defaults and the arguments from
  // it.
  state.endpointSettings.SetSources(std::move(sources));
}

void ConnectToDemoMarket(AppState& state, const demo::DemoMarket& market) {
  const Endpoints demo = demo::DemoEndpoints(market);
  // Only these two values are taken over; hosts set by the file or the command line stay as they
  // are.
  state.endpoints.ConnectToOverride = demo.ConnectToOverride;
  state.endpoints.OnlineEditorUrl = demo.OnlineEditorUrl;
}

}  // namespace orvanta::ui

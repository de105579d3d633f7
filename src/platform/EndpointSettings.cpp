#include "platform/EndpointSettings.h"

#include <algorithm>

namespace orvanta {
namespace {

constexpr std::string_view kAtOnce[] = {"PortalHost", "PortalDomain", "BaiduPingHost",
                                        "BaiduSearchHost"};

}  // namespace

bool TakesEffectAtOnce(std::string_view name) {
  const std::string field = EndpointName(name);
  return std::find(std::begin(kAtOnce), std::end(kAtOnce), field) != std::end(kAtOnce);
}

void EndpointSettings::SetSources(Sources sources) {
  MutexLock lock(mutex_);
  sources_ = std::move(sources);
}

EndpointSettings::Sources EndpointSettings::GetSources() const {
  MutexLock lock(mutex_);
  return sources_;
}

bool EndpointSettings::CommandLineHolds(std::string_view name, std::string* value) const {
  const std::string field = EndpointName(name);
  MutexLock lock(mutex_);
  for (const auto& [held, v] : sources_.commandLine) {
    if (held != field) continue;
    if (value) *value = v;
    return true;
  }
  return false;
}

Endpoints EndpointSettings::Effective(Endpoints base) const {
  MutexLock lock(mutex_);
  for (const auto& [name, value] : saved_) (void)SetEndpoint(base, name, value);
  return base;
}

void EndpointSettings::RecordSaved(const Values& values) {
  for (const auto& [name, value] : values) {
    if (!TakesEffectAtOnce(name) || CommandLineHolds(name)) continue;
    const std::string field = EndpointName(name);
    MutexLock lock(mutex_);
    std::erase_if(saved_, [&](const auto& kv) { return kv.first == field; });
    saved_.emplace_back(field, value);
  }
}

}  // namespace orvanta

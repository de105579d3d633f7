// The endpoint settings of a running program beyond the values start-up settled
// (the start-up endpoints, which never change afterwards so that any thread may read them): where the
// settings file is, what lies under it, what the command line holds, and what the settings window
// saved since start for the settings that take effect at once.
//
// Which settings take effect at once is a property of the program: the portal host and domain and
// the ping and search hosts are read anew by the offer tools at each click; everything else is
// copied at start into HTTP clients, the embedded browser's host mapping and cookie rules, the
// offer capture and the update check, and needs a restart.
//
// Thread-safety: every member may be called from any thread (one mutex inside).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Endpoints.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta {

// True for PortalHost, PortalDomain, BaiduPingHost and BaiduSearchHost (any letter case).
[[nodiscard]] bool TakesEffectAtOnce(std::string_view name);

class EndpointSettings {
 public:
  using Values = std::vector<std::pair<std::string, std::string>>;

  struct Sources {
    // The endpoints file; empty until start-up sets it (the window then uses the one beside the
    // program).
    std::string filePath;
    // What applies where the file says nothing (the built-in defaults, or the demo's hosts).
    Endpoints defaults;
    // The command line's settings (CommandLineEndpoints): they win over the file.
    Values commandLine;
  };

  void SetSources(Sources sources);
  [[nodiscard]] Sources GetSources() const;
  // True when the command line holds the setting `name` (any letter case); its value then goes
  // to `value` when one is given.
  [[nodiscard]] bool CommandLineHolds(std::string_view name, std::string* value = nullptr) const;

  // `base` with the values saved by RecordSaved in place.
  [[nodiscard]] Endpoints Effective(Endpoints base) const;
  // Takes the saved values that take effect at once and that the command line does not hold;
  // the others wait for the next start.
  void RecordSaved(const Values& values);

 private:
  mutable Mutex mutex_;
  Sources sources_ GUARDED_BY(mutex_);
  Values saved_ GUARDED_BY(mutex_);
};

}  // namespace orvanta

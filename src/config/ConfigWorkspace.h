// What the configuration side loads into and saves from: the models a configuration stores, the
// store itself and the flags a load and a save share with the rest of the program. Built where
// the pages are wired, from the process-wide state; every reference outlives the configuration
// side.
//
// Thread-safety: as each member's own (the models guard themselves; the flags are atomic).
#pragma once

#include <atomic>

namespace orvanta {

class ConfigStore;
class ContentState;
class CurrentConfigName;
class ImageLibrary;
class LoginState;
class PublicationsInFlight;
class PublishTypeList;
class TitleList;
struct LoadProgress;

struct ConfigWorkspace {
  ConfigStore* store;  // null without a database (nothing loads, nothing saves)
  CurrentConfigName& currentName;
  LoadProgress& load;
  // Set while a save writes; the close, the run's shut-down and the start-up window read it.
  std::atomic<bool>& saveInProgress;
  TitleList& titles;
  ContentState& content;
  ImageLibrary& images;
  PublishTypeList& publishTypes;
  // A load or save waits for a stopped run's publications to write their rows' statuses.
  PublicationsInFlight& publicationsInFlight;
  // The login window's last typed account and password, which a save keeps.
  const LoginState& login;
};

}  // namespace orvanta

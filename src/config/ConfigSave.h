// Saving a configuration: `BuildComponentValues` turns the models and the window's values into
// one value text per row of 组件配置表, and the two saves write them: over the named
// configuration (one transaction: all or nothing) or as a new configuration that becomes
// current.
//
// Components whose models another part of the program owns but which are not given here (a
// null pointer in SaveSources) keep the value the current configuration has stored, so a save
// never loses them.
//
// Thread-safety: runs on a worker; everything it reads guards itself (the models, ConfigStore).
// `window` is a copy gathered on the GUI thread before the save started.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/ComponentValues.h"
#include "config/ConfigExtras.h"
#include "config/ConfigStore.h"

namespace orvanta {

class TitleList;
class ContentState;
class ImageLibrary;
class PublishTypeList;

struct SaveSources {
  const TitleList* titles = nullptr;
  ContentState* content = nullptr;
  const ImageLibrary* images = nullptr;
  const PublishTypeList* publishTypes = nullptr;
  WindowValues window;
  std::string titleFieldName;      // `TitleFieldName` of the last load
  std::string accountCredentials;  // account + "," + password, from the login window
  std::string currentConfigName;   // the configuration current before the save
  ExtraValues extras;              // 配置附加值表's rows, written with the component values
};

// One value per row of 组件配置表; a failure when a row or a kept value could not be read (a
// save must then write nothing rather than blanks over what the configuration holds).
[[nodiscard]] DbResult<std::vector<ComponentValue>> BuildComponentValues(
    ConfigStore& store, const SaveSources& sources);

// A digest of what a save would write for every component but the title list and the login
// panel: two digests differ when the seller changed a setting, a description, a label, a picture
// or a publish type in between. Which description or sub-page happens to be shown is left out:
// looking around is no change. The title list is left out because it can hold a million rows;
// its changes are told by the list's own notifications (ChangeTracker).
[[nodiscard]] uint64_t SettingsDigest(const SaveSources& sources);

// `SaveConfiguration`'s database part: Ok when every value of `name` was written.
[[nodiscard]] DbStatus SaveConfigurationValues(ConfigStore& store, const std::string& name,
                                               const SaveSources& sources);
// `SaveConfigurationAs`'s database part: inserts the configuration and marks it current, in one
// transaction; the new configuration's id.
[[nodiscard]] DbResult<int> SaveConfigurationValuesAs(ConfigStore& store, const std::string& name,
                                                      const SaveSources& sources);

}  // namespace orvanta

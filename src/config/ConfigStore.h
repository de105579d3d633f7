// ConfigStore: the configuration queries on the database `dat.db` beside the program.
//
// The database file comes with the program; this class never creates it and never creates
// tables or component rows, except through the schema steps of ConfigSchema.h that Open runs at
// start. Every operation opens its own connection (platform/Database), runs its statements and
// closes it again, so the file is not held open between operations. Values are always bound;
// writes that belong together run in one transaction, so a failure (or the process being
// killed) leaves the previous state whole.
//
// Every read tells a failure (missing file, broken file, disk error; with SQLite's message)
// from "nothing there" (no such configuration, component or row) and from a value, so a caller
// never mistakes a failed read for an empty configuration. Writes answer with a DbStatus; the
// store's own refusals (a duplicate name, the current configuration, a read-only file) carry
// the seller's text (DbError::kRefused).
//
// A file stamped by a newer program is opened read-only for the whole run: every write is then
// refused with a message saying so, and the file is never changed.
//
// Thread-safety: every public operation holds one mutex from its open to its close, so
// operations from several threads are serialised and each one is atomic against the others.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigExtras.h"
#include "platform/Database.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta {

// A row of 组件配置表.
struct ComponentRow {
  int 组件id = 0;
  std::string 组件名称;
  std::string 组件模板;
};

// A row of 配置名称表.
struct ConfigRow {
  std::string 配置名称;
  int id = 0;
  int 是否当前配置 = 0;
};

// One component's value text in a save.
struct ComponentValue {
  int 组件id = 0;
  std::string 组件对应值;
};

// What opening dat.db at start found, and what the seller must be told about it.
struct ConfigOpenReport {
  enum class Outcome {
    kReady,            // at the newest version (or brought there)
    kMissing,          // no file: every operation fails, nothing is created
    kBroken,           // not readable as a database
    kMigrationFailed,  // left exactly as it was; usable as it stands
    kNewerReadOnly,    // stamped by a newer program: read-only for this run
  };
  Outcome outcome = Outcome::kMissing;
  int fileVersion = 0;  // user_version as found (when readable)
  std::string message;  // the seller's text; empty when there is nothing to say
  DbError error;        // the failure behind kBroken / kMigrationFailed
};

class ConfigStore {
 public:
  // The name of the database file inside the program directory.
  static constexpr std::string_view kFileName = "dat.db";

  explicit ConfigStore(std::string programDirectory);
  ConfigStore(const ConfigStore&) = delete;
  ConfigStore& operator=(const ConfigStore&) = delete;

  [[nodiscard]] const std::string& DatabasePath() const { return path_; }

  // Start-up: brings an older file forward (ConfigSchema.h; all steps in one transaction, a
  // failure leaves the file as it was) and opens a newer one read-only. Call once, before the
  // first load.
  [[nodiscard]] ConfigOpenReport Open();
  // The seller's text that every write gives while the file is read-only; empty otherwise.
  [[nodiscard]] std::string WriteRefusal() const;

  // Every row of 组件配置表 in the order the database returns them.
  [[nodiscard]] DbResult<std::vector<ComponentRow>> ReadComponents();
  struct StoredValue {
    std::string 组件对应值;
    std::string 组件模板;
  };
  // The configuration's stored value and the component's template (from 配置视图表); Missing
  // when the configuration has no item row for the component.
  [[nodiscard]] DbResult<StoredValue> ReadComponentValue(std::string_view configName,
                                                         std::string_view componentName);
  // The component's template; Missing when there is no such component.
  [[nodiscard]] DbResult<std::string> ReadComponentTemplate(std::string_view componentName);
  // The value text a reader uses: the stored value when it and the template are both
  // non-empty, otherwise the template (an empty configName gives the template). Missing when
  // neither exists (no such component).
  [[nodiscard]] DbResult<std::string> EffectiveValue(std::string_view configName,
                                                     std::string_view componentName);
  // The configuration's extras (配置附加值表), by name; empty for a configuration that has none,
  // for an empty configName, and for a file without the table (one an upgrade has not reached).
  [[nodiscard]] DbResult<ExtraValues> ReadExtras(std::string_view configName);
  // Id of the configuration marked current; Missing when none is.
  [[nodiscard]] DbResult<int> CurrentConfigId();
  // Every configuration, or only the one with `id` (an empty list when there is none).
  [[nodiscard]] DbResult<std::vector<ConfigRow>> ListConfigs(std::optional<int> id = std::nullopt);
  // Id of the configuration with this exact name; Missing when there is none.
  [[nodiscard]] DbResult<int> ConfigIdByName(std::string_view name);

  // Clears the mark on every configuration and sets it on `id`, in one transaction. An id that
  // does not exist leaves no configuration marked.
  DbStatus MarkCurrentConfig(int id);
  // Overwrites the configuration's values, all in one transaction: on any failure nothing is
  // changed. A component without an item row in this configuration is skipped (that is not a
  // failure). Refused when the configuration does not exist. `extras` are written in the same
  // transaction, each name replacing its row; names not given keep theirs. Without the extras
  // table (an upgrade that failed) the component values are still written and the extras wait.
  DbStatus UpdateConfigValues(std::string_view name, const std::vector<ComponentValue>& values,
                              const ExtraValues& extras = {});
  // Creates a configuration with one item row per value, in one transaction, and with
  // `makeCurrent` marks it current in the same transaction; its id. Refused without writing
  // anything when the name exists already; nothing is written when any statement fails.
  // `extras` go in with it, as in UpdateConfigValues.
  [[nodiscard]] DbResult<int> InsertConfig(std::string_view name,
                                           const std::vector<ComponentValue>& values,
                                           bool makeCurrent = false,
                                           const ExtraValues& extras = {});
  // Deletes a configuration with its item rows and extras in one transaction. Refused (nothing deleted) for
  // the configuration marked current. An id that does not exist deletes nothing and is done.
  DbStatus DeleteConfig(int id);

 private:
  // The connection for one operation, in the run's access mode.
  DbResult<Database> Connect() REQUIRES(mutex_);
  // Refused while the file is read-only.
  DbResult<Database> ConnectForWrite() REQUIRES(mutex_);

  const std::string path_;
  mutable Mutex mutex_;
  bool readOnly_ GUARDED_BY(mutex_) = false;
};

}  // namespace orvanta

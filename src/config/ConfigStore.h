// ConfigStore: the one object through which the program reads and writes the configuration
// database `dat.db` beside the program.
//
// The database file comes with the program; this class never creates it (a missing file makes
// every operation fail) and never creates tables or component rows. A file that is not a
// database is treated like a missing one: operations fail quietly, nothing crashes.
//
// Every configuration operation opens the connection, runs its statements and closes the
// connection again, so the file is not held open between operations. Values are always bound
// as parameters; no statement is ever put together from outside text. Writes that belong
// together run in one transaction, so a failure (or the process being killed) leaves the
// previous state whole. Another process writing at the same time is waited for (busy timeout)
// rather than failing at once.
//
// Thread-safety: every public operation holds one mutex from its open to its close, so
// operations from several threads are serialised. The low-level operations (Open, Query,
// Execute, the transaction calls, LastInsertId, Close) each hold the mutex only for their own
// duration: a sequence of them is not atomic against other threads' operations, and any
// configuration operation closes the connection at its end (which rolls back a transaction
// left open by low-level calls).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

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

// A value bound to a "?" of a statement. A text is a view: it must stay alive for the call
// (arguments written in the call itself always do).
using SqlParam = std::variant<std::int64_t, std::string_view>;

// One result row; columns are read by name. A missing column or NULL reads as empty text / 0.
class SqlRow {
 public:
  SqlRow(std::shared_ptr<const std::vector<std::string>> columns, std::vector<std::string> values)
      : columns_(std::move(columns)), values_(std::move(values)) {}
  [[nodiscard]] std::string Text(std::string_view column) const;
  [[nodiscard]] std::int64_t Int(std::string_view column) const;

 private:
  std::shared_ptr<const std::vector<std::string>> columns_;
  std::vector<std::string> values_;
};
using SqlRows = std::vector<SqlRow>;

struct InsertConfigResult {
  bool ok = false;
  int id = 0;  // the new configuration's id when ok
};

class ConfigStore {
 public:
  // The name of the database file inside the program directory.
  static constexpr std::string_view kFileName = "dat.db";

  explicit ConfigStore(std::string programDirectory);
  ~ConfigStore();
  ConfigStore(const ConfigStore&) = delete;
  ConfigStore& operator=(const ConfigStore&) = delete;

  [[nodiscard]] const std::string& DatabasePath() const { return path_; }

  // ---- low level ----
  // True when the connection is open or could be opened on an existing database file.
  bool Open();
  // Closes the connection (an open transaction is rolled back). Always true.
  bool Close();
  // Runs one statement with its "?" parameters bound in order. A failed statement (or a closed
  // database that cannot be opened) yields no rows.
  [[nodiscard]] SqlRows Query(std::string_view statement, const std::vector<SqlParam>& params = {});
  // True when the statement ran to completion.
  bool Execute(std::string_view statement, const std::vector<SqlParam>& params = {});
  // Row id of the last row inserted on the open connection; 0 when closed.
  [[nodiscard]] std::int64_t LastInsertId();
  // SQLite ignores transaction names; the name is accepted for the callers' readability only
  // and is never put into a statement. BeginTransaction takes the write lock at once.
  bool BeginTransaction(std::string_view name = "一个事务");
  bool CommitTransaction(std::string_view name = "一个事务");
  bool RollbackTransaction(std::string_view name = "一个事务");

  // ---- configuration store ----
  // Every row of 组件配置表 in the order the database returns them.
  [[nodiscard]] std::vector<ComponentRow> ReadComponents();
  struct StoredValue {
    std::string 组件对应值;
    std::string 组件模板;
  };
  // The configuration's stored value and the component's template (from 配置视图表); two empty
  // texts when the configuration has no item row for the component.
  [[nodiscard]] StoredValue ReadComponentValue(std::string_view configName,
                                               std::string_view componentName);
  // The component's template; empty when there is no such component.
  [[nodiscard]] std::string ReadComponentTemplate(std::string_view componentName);
  // The value text a reader uses: the stored value when it and the template are both
  // non-empty, otherwise the template. An empty configName gives the template.
  [[nodiscard]] std::string EffectiveValue(std::string_view configName,
                                           std::string_view componentName);
  // Id of the configuration marked current; 0 when none is.
  [[nodiscard]] int CurrentConfigId();
  // Every configuration, or only the one with `id`.
  [[nodiscard]] std::vector<ConfigRow> ListConfigs(std::optional<int> id = std::nullopt);
  // Id of the configuration with this exact name; 0 when there is none.
  [[nodiscard]] int ConfigIdByName(std::string_view name);
  // Clears the mark on every configuration and sets it on `id`, in one transaction. False when
  // the database could not be written (the marks are then unchanged).
  bool MarkCurrentConfig(int id);
  // Overwrites the configuration's values, all in one transaction: true only when every update
  // succeeded; on any failure nothing is changed. A component without an item row in this
  // configuration is skipped (that is not a failure). False when the configuration does not
  // exist or the database is missing.
  [[nodiscard]] bool UpdateConfigValues(std::string_view name,
                                        const std::vector<ComponentValue>& values);
  // Creates a configuration with one item row per value, in one transaction. Fails without
  // writing anything when the name exists already or any statement fails.
  [[nodiscard]] InsertConfigResult InsertConfig(std::string_view name,
                                                const std::vector<ComponentValue>& values);
  // Deletes a configuration and its item rows in one transaction. Refused (false, nothing
  // deleted) for the configuration marked current; false when the database fails. An id that
  // does not exist deletes nothing and gives true.
  [[nodiscard]] bool DeleteConfig(int id);

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };

  bool OpenLocked();   // REQUIRES: mutex_ held
  void CloseLocked();  // REQUIRES: mutex_ held
  bool RunLocked(std::string_view statement, const std::vector<SqlParam>& params,
                 SqlRows* rows);  // REQUIRES: mutex_ held
  int FirstIdLocked(std::string_view statement,
                    const std::vector<SqlParam>& params);  // REQUIRES: mutex_ held
  StoredValue ReadComponentValueLocked(std::string_view configName,
                                       std::string_view componentName);     // REQUIRES: mutex_
  std::string ReadComponentTemplateLocked(std::string_view componentName);  // REQUIRES: mutex_
  // Runs `work` inside one write transaction: commits when it returns true, rolls back
  // otherwise (also when the commit fails). REQUIRES: mutex_ held, connection open.
  template <class Work>
  bool InTransactionLocked(Work work);

  const std::string path_;
  std::mutex mutex_;
  std::unique_ptr<sqlite3, DbCloser> db_;  // GUARDED_BY(mutex_)
};

}  // namespace orvanta

#include "config/ConfigStore.h"

#include <sqlite3.h>

#include "config/ConfigSchema.h"

namespace orvanta {

namespace {

// Open puts this text in its report; the longer one below answers each refused write and
// WriteRefusal.
constexpr char kNewerFileMessage[] =
    "配置数据库来自较新版本的程序，本次以只读方式打开，修改不会保存。";
constexpr char kNewerFileRefusal[] =
    "配置数据库来自较新版本的程序，本次以只读方式打开，不能保存或删除配置。"
    "请使用较新版本的程序修改配置。";

// Columns are fetched by name, so the `select *` queries that feed this do not depend on column
// order, but renaming a column would break them.
ComponentRow ReadComponentRow(const DbRow& row) {
  return {static_cast<int>(row.Int("组件id")), row.Text("组件名称"), row.Text("组件模板")};
}

ConfigRow ReadConfigRow(const DbRow& row) {
  return {row.Text("配置名称"), static_cast<int>(row.Int("id")),
          static_cast<int>(row.Int("是否当前配置"))};
}

int ReadId(const DbRow& row) {
  return static_cast<int>(row.Int("id"));
}

// Works on the caller's open connection. A helper that called a public method instead would lock
// mutex_ a second time on the same thread, which std::mutex does not allow.
DbResult<ConfigStore::StoredValue> StoredValueIn(Database& db, std::string_view configName,
                                                 std::string_view componentName) {
  return db.First("select 组件对应值,组件模板 from 配置视图表 where 配置名称 = ? and 组件名称 = ?",
                  {configName, componentName}, [](const DbRow& row) {
                    return ConfigStore::StoredValue{row.Text("组件对应值"), row.Text("组件模板")};
                  });
}

DbResult<std::string> TemplateIn(Database& db, std::string_view componentName) {
  return db.First("select 组件模板 from 组件配置表 where 组件名称 = ?", {componentName},
                  [](const DbRow& row) { return row.Text("组件模板"); });
}

// Shared by the public lookup and by the two saves, which call it inside their transaction so that
// the check and the writes see the same state.
DbResult<int> ConfigIdIn(Database& db, std::string_view name) {
  return db.First("select id from 配置名称表 where 配置名称=?", {name}, ReadId);
}

// False on a file that no upgrade has reached (or one whose upgrade failed): its configurations
// are read and written without extras.
DbResult<bool> HasExtrasTable(Database& db) {
  // A missing row is the answer "no table", not an error; only a query that failed is passed on as
  // a failure.
  DbResult<std::int64_t> found =
      db.First("select 1 from sqlite_master where type = 'table' and name = '配置附加值表'", {},
               [](const DbRow& row) { return row.Int(0); });
  if (found.IsFailed()) return DbResult<bool>::Failure(found.Error());
  return found.HasValue();
}

DbStatus WriteExtrasIn(Database& db, std::int64_t configId, const ExtraValues& extras) {
  if (extras.empty()) return DbStatus::Ok();
  DbResult<bool> table = HasExtrasTable(db);
  if (table.IsFailed()) return DbStatus::FailureOf(table);
  if (!*table) return DbStatus::Ok();
  for (const auto& [name, value] : extras) {
    DbStatus written =
        db.Execute("insert or replace into 配置附加值表 (配置_fk_id, 名称, 值) values (?, ?, ?)",
                   {configId, std::string_view(name), std::string_view(value)});
    if (!written) return written;
  }
  return DbStatus::Ok();
}

// Clears first, then sets; in the reverse order the new mark would be wiped too. Both callers run
// it in a transaction, so a failure between the two statements cannot leave the file without a
// current configuration.
DbStatus MarkCurrentIn(Database& db, std::int64_t id) {
  if (DbStatus cleared = db.Execute("update 配置名称表 set 是否当前配置 = 0"); !cleared)
    return cleared;
  return db.Execute("update 配置名称表 set 是否当前配置 = 1 where id=?", {id});
}

}  // namespace

ConfigStore::ConfigStore(std::string programDirectory)
    : path_(std::move(programDirectory) + "/" + std::string(kFileName)) {}

// Turning "missing" into a failure here lets callers test HasValue alone and pass Error on.
DbResult<Database> ConfigStore::Connect() {
  DbResult<Database> db =
      Database::Open(path_, readOnly_ ? Database::Access::kReadOnly : Database::Access::kReadWrite);
  // For an operation a missing file is a failure: the seller's configurations are out of reach,
  // not empty.
  if (db.IsMissing()) return DbResult<Database>::Failure({SQLITE_CANTOPEN, "no such file"});
  return db;
}

DbResult<Database> ConfigStore::ConnectForWrite() {
  if (readOnly_) return DbResult<Database>::Failure(DbError::Refused(kNewerFileRefusal));
  return Connect();
}

ConfigOpenReport ConfigStore::Open() {
  MutexLock lock(mutex_);
  ConfigOpenReport report;
  readOnly_ = false;
  // Looked at read-only first: a newer file must not even be opened for writing. Only a write
  // that a killed program left half done (a hot journal) needs a writer to roll it back before
  // anything can be read; that rollback restores the file's last whole state.
  DbResult<Database> probe = Database::Open(path_, Database::Access::kReadOnly);
  if (probe.IsFailed() && (probe.Error().code & 0xff) == SQLITE_READONLY)
    probe = Database::Open(path_, Database::Access::kReadWrite);
  if (probe.IsMissing()) {
    report.outcome = ConfigOpenReport::Outcome::kMissing;
    report.message =
        "找不到配置数据库 dat.db，本次无法读取和保存配置。请把程序自带的 dat.db "
        "放回程序所在的文件夹后重新启动程序。";
    return report;
  }
  DbResult<int> version =
      probe.HasValue() ? probe->UserVersion() : DbResult<int>::Failure(probe.Error());
  if (version.IsFailed()) {
    report.outcome = ConfigOpenReport::Outcome::kBroken;
    report.error = version.Error();
    report.message = DescribeForSeller(report.error) + "本次无法读取和保存配置。";
    return report;
  }
  report.fileVersion = *version;
  if (report.fileVersion > ConfigSchemaVersion()) {
    readOnly_ = true;
    report.outcome = ConfigOpenReport::Outcome::kNewerReadOnly;
    report.message = kNewerFileMessage;
    return report;
  }
  report.outcome = ConfigOpenReport::Outcome::kReady;
  if (report.fileVersion == ConfigSchemaVersion()) return report;

  MigrationReport migrated;
  DbResult<Database> db = Database::Open(path_, Database::Access::kReadWrite);
  if (db.HasValue()) {
    migrated = Migrate(*db, ConfigMigrations());
  } else {
    migrated.error = db.Error();
  }
  switch (migrated.outcome) {
    case MigrationReport::Outcome::kCurrent:
    case MigrationReport::Outcome::kMigrated:
      return report;
    case MigrationReport::Outcome::kNewer:  // a newer program brought it forward meanwhile
      readOnly_ = true;
      report.outcome = ConfigOpenReport::Outcome::kNewerReadOnly;
      report.fileVersion = migrated.fromVersion;
      report.message = kNewerFileMessage;
      return report;
    case MigrationReport::Outcome::kFailed:
      break;
  }
  // The configuration queries need only the tables every version has, so the file stays in use
  // as it is; what later steps add waits for an upgrade that succeeds.
  report.outcome = ConfigOpenReport::Outcome::kMigrationFailed;
  report.error = migrated.error;
  report.message = "配置数据库 dat.db 升级失败，文件保持原样。" +
                   DescribeForSeller(migrated.error) +
                   "配置仍可照常读取和保存；请排除问题后重新启动程序再次升级。";
  return report;
}

std::string ConfigStore::WriteRefusal() const {
  MutexLock lock(mutex_);
  return readOnly_ ? kNewerFileRefusal : std::string();
}

// ---- reads ----

DbResult<std::vector<ComponentRow>> ConfigStore::ReadComponents() {
  using Result = DbResult<std::vector<ComponentRow>>;
  MutexLock lock(mutex_);
  DbResult<Database> db = Connect();
  if (!db.HasValue()) return Result::Failure(db.Error());
  std::vector<ComponentRow> rows;
  DbStatus read = db->ForEach("select * from 组件配置表", {},
                              [&rows](const DbRow& row) { rows.push_back(ReadComponentRow(row)); });
  if (!read) return Result::Failure(read.Error());
  return rows;
}

DbResult<ConfigStore::StoredValue> ConfigStore::ReadComponentValue(std::string_view configName,
                                                                   std::string_view componentName) {
  MutexLock lock(mutex_);
  DbResult<Database> db = Connect();
  if (!db.HasValue()) return DbResult<StoredValue>::Failure(db.Error());
  return StoredValueIn(*db, configName, componentName);
}

DbResult<std::string> ConfigStore::ReadComponentTemplate(std::string_view componentName) {
  MutexLock lock(mutex_);
  DbResult<Database> db = Connect();
  if (!db.HasValue()) return DbResult<std::string>::Failure(db.Error());
  return TemplateIn(*db, componentName);
}

DbResult<std::string> ConfigStore::EffectiveValue(std::string_view configName,
                                                  std::string_view componentName) {
  MutexLock lock(mutex_);
  DbResult<Database> db = Connect();
  if (!db.HasValue()) return DbResult<std::string>::Failure(db.Error());
  if (!configName.empty()) {
    DbResult<StoredValue> stored = StoredValueIn(*db, configName, componentName);
    if (stored.IsFailed()) return DbResult<std::string>::Failure(stored.Error());
    if (stored.HasValue() && !stored->组件对应值.empty() && !stored->组件模板.empty()) {
      return std::move(stored->组件对应值);
    }
  }
  return TemplateIn(*db, componentName);
}

DbResult<ExtraValues> ConfigStore::ReadExtras(std::string_view configName) {
  using Result = DbResult<ExtraValues>;
  MutexLock lock(mutex_);
  ExtraValues extras;
  if (configName.empty()) return extras;
  DbResult<Database> db = Connect();
  if (!db.HasValue()) return Result::Failure(db.Error());
  DbResult<bool> table = HasExtrasTable(*db);
  if (table.IsFailed()) return Result::Failure(table.Error());
  if (!*table) return extras;
  DbStatus read = db->ForEach(
      "select 名称, 值 from 配置附加值表 where 配置_fk_id = "
      "(select id from 配置名称表 where 配置名称 = ?)",
      {configName},
      [&extras](const DbRow& row) { extras.insert_or_assign(row.Text(0), row.Text(1)); });
  if (!read) return Result::Failure(read.Error());
  return extras;
}

DbResult<int> ConfigStore::CurrentConfigId() {
  MutexLock lock(mutex_);
  DbResult<Database> db = Connect();
  if (!db.HasValue()) return DbResult<int>::Failure(db.Error());
  return db->First("select id from 配置名称表 where 是否当前配置=1", {}, ReadId);
}

DbResult<std::vector<ConfigRow>> ConfigStore::ListConfigs(std::optional<int> id) {
  using Result = DbResult<std::vector<ConfigRow>>;
  MutexLock lock(mutex_);
  DbResult<Database> db = Connect();
  if (!db.HasValue()) return Result::Failure(db.Error());
  std::vector<ConfigRow> rows;
  auto add = [&rows](const DbRow& row) { rows.push_back(ReadConfigRow(row)); };
  DbStatus read = id ? db->ForEach("select * from 配置名称表 where id=?", {std::int64_t{*id}}, add)
                     : db->ForEach("select * from 配置名称表", {}, add);
  if (!read) return Result::Failure(read.Error());
  return rows;
}

DbResult<int> ConfigStore::ConfigIdByName(std::string_view name) {
  MutexLock lock(mutex_);
  DbResult<Database> db = Connect();
  if (!db.HasValue()) return DbResult<int>::Failure(db.Error());
  return ConfigIdIn(*db, name);
}

// ---- writes ----

DbStatus ConfigStore::MarkCurrentConfig(int id) {
  MutexLock lock(mutex_);
  DbResult<Database> db = ConnectForWrite();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  return db->InTransaction([&] { return MarkCurrentIn(*db, id); });
}

DbStatus ConfigStore::UpdateConfigValues(std::string_view name,
                                         const std::vector<ComponentValue>& values,
                                         const ExtraValues& extras) {
  MutexLock lock(mutex_);
  DbResult<Database> db = ConnectForWrite();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  return db->InTransaction([&] {
    DbResult<int> cfg = ConfigIdIn(*db, name);
    if (cfg.IsFailed()) return DbStatus::FailureOf(cfg);
    if (cfg.IsMissing()) {
      return DbStatus::Failure(
          DbError::Refused("配置“" + std::string(name) + "”已不存在，没有保存。"));
    }
    for (const ComponentValue& v : values) {
      DbStatus updated = db->Execute(
          "update 配置项目表 set 组件对应值 = ? where 配置_fk_id = ? and 组件外键id值 = ?",
          {v.组件对应值, std::int64_t{*cfg}, std::int64_t{v.组件id}});
      if (!updated) return updated;
    }
    return WriteExtrasIn(*db, *cfg, extras);
  });
}

DbResult<int> ConfigStore::InsertConfig(std::string_view name,
                                        const std::vector<ComponentValue>& values,
                                        bool makeCurrent, const ExtraValues& extras) {
  MutexLock lock(mutex_);
  DbResult<Database> db = ConnectForWrite();
  if (!db.HasValue()) return DbResult<int>::Failure(db.Error());
  int newId = 0;
  DbStatus inserted = db->InTransaction([&] {
    DbResult<int> existing = ConfigIdIn(*db, name);
    if (existing.IsFailed()) return DbStatus::FailureOf(existing);
    if (existing.HasValue()) {
      return DbStatus::Failure(
          DbError::Refused("配置名“" + std::string(name) + "”已存在，请换一个名称。"));
    }
    if (DbStatus row = db->Execute("insert into 配置名称表 (配置名称) values (?)", {name}); !row)
      return row;
    newId = static_cast<int>(db->LastInsertId());
    for (const ComponentValue& v : values) {
      DbStatus item =
          db->Execute("insert into 配置项目表 (组件外键id值,组件对应值,配置_fk_id) values (?,?,?)",
                      {std::int64_t{v.组件id}, v.组件对应值, std::int64_t{newId}});
      if (!item) return item;
    }
    if (DbStatus kept = WriteExtrasIn(*db, newId, extras); !kept) return kept;
    return makeCurrent ? MarkCurrentIn(*db, newId) : DbStatus::Ok();
  });
  if (!inserted) return DbResult<int>::Failure(inserted.Error());
  return newId;
}

DbStatus ConfigStore::DeleteConfig(int id) {
  MutexLock lock(mutex_);
  DbResult<Database> db = ConnectForWrite();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  return db->InTransaction([&] {
    DbResult<std::int64_t> current =
        db->First("select 是否当前配置 from 配置名称表 where id=?", {std::int64_t{id}},
                  [](const DbRow& row) { return row.Int(0); });
    if (current.IsFailed()) return DbStatus::FailureOf(current);
    if (current.ValueOr(0) == 1) {
      return DbStatus::Failure(DbError::Refused("当前正在使用的配置不能删除。"));
    }
    // Its extras go with the row, by the trigger of 配置附加值表, which also serves a program
    // that predates the table.
    if (DbStatus gone = db->Execute("delete from 配置名称表 where id=?", {std::int64_t{id}}); !gone)
      return gone;
    return db->Execute("delete from 配置项目表 where 配置_fk_id=?", {std::int64_t{id}});
  });
}

}  // namespace orvanta

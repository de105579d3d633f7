#include "config/ConfigStore.h"

#include <sqlite3.h>

#include <charconv>

#include "platform/TextUtil.h"

namespace orvanta {

namespace {

// Long enough to outlast another process's save of a large title list, short enough that a
// stuck lock does not freeze a save for good.
constexpr int kBusyTimeoutMs = 10000;

struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

bool Bind(sqlite3_stmt* stmt, int index, const SqlParam& param) {
  if (const auto* number = std::get_if<std::int64_t>(&param)) {
    return sqlite3_bind_int64(stmt, index, *number) == SQLITE_OK;
  }
  std::string_view text = std::get<std::string_view>(param);
  // A null data pointer would bind NULL; an empty text must stay an empty text.
  const char* data = text.empty() ? "" : text.data();
  return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
         SQLITE_OK;
}

}  // namespace

std::string SqlRow::Text(std::string_view column) const {
  if (!columns_) return {};
  for (size_t i = 0; i < columns_->size() && i < values_.size(); ++i) {
    if ((*columns_)[i] == column) return values_[i];
  }
  return {};
}

std::int64_t SqlRow::Int(std::string_view column) const {
  std::string text = Text(column);
  std::string_view digits = TrimBlanks(text);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  (void)ptr;
  return ec == std::errc() ? value : 0;
}

void ConfigStore::DbCloser::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

ConfigStore::ConfigStore(std::string programDirectory)
    : path_(std::move(programDirectory) + "/" + std::string(kFileName)) {}

ConfigStore::~ConfigStore() = default;

bool ConfigStore::OpenLocked() {
  if (db_) return true;
  sqlite3* raw = nullptr;
  // READWRITE without CREATE: the database comes with the program and is never made here.
  int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  std::unique_ptr<sqlite3, DbCloser> db(raw);
  if (rc != SQLITE_OK) return false;
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  // SQLite opens any file lazily; a file that is not a database only fails on its first read,
  // so read once here and treat such a file as missing. This also rolls back a write that a
  // killed process left behind.
  if (sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    return false;
  }
  db_ = std::move(db);
  return true;
}

void ConfigStore::CloseLocked() {
  db_.reset();
}

bool ConfigStore::RunLocked(std::string_view statement, const std::vector<SqlParam>& params,
                            SqlRows* rows) {
  if (rows) rows->clear();
  if (!db_) return false;
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db_.get(), statement.data(), static_cast<int>(statement.size()), &raw,
                              &tail);
  Statement stmt(raw);
  if (rc != SQLITE_OK || !stmt) return false;
  // One statement per call: anything after it would otherwise be dropped without a word.
  std::string_view rest(tail, statement.data() + statement.size() - tail);
  if (!TrimBlanks(rest).empty()) return false;
  if (sqlite3_bind_parameter_count(raw) != static_cast<int>(params.size())) return false;
  for (size_t i = 0; i < params.size(); ++i) {
    if (!Bind(raw, static_cast<int>(i + 1), params[i])) return false;
  }
  std::shared_ptr<const std::vector<std::string>> columns;
  if (rows) {
    auto names = std::make_shared<std::vector<std::string>>();
    int count = sqlite3_column_count(raw);
    for (int i = 0; i < count; ++i) {
      const char* name = sqlite3_column_name(raw, i);
      names->emplace_back(name ? name : "");
    }
    columns = std::move(names);
  }
  while (true) {
    rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) break;
    if (!rows) continue;
    std::vector<std::string> values;
    values.reserve(columns->size());
    for (int i = 0; i < static_cast<int>(columns->size()); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
      int bytes = sqlite3_column_bytes(raw, i);
      values.emplace_back(text ? std::string(text, bytes) : std::string());
    }
    rows->emplace_back(columns, std::move(values));
  }
  if (rows) rows->clear();
  return false;
}

int ConfigStore::FirstIdLocked(std::string_view statement, const std::vector<SqlParam>& params) {
  SqlRows rows;
  if (!RunLocked(statement, params, &rows) || rows.empty()) return 0;
  return static_cast<int>(rows.front().Int("id"));
}

template <class Work>
bool ConfigStore::InTransactionLocked(Work work) {
  if (!RunLocked("BEGIN IMMEDIATE TRANSACTION", {}, nullptr)) return false;
  if (work() && RunLocked("COMMIT TRANSACTION", {}, nullptr)) return true;
  (void)RunLocked("ROLLBACK TRANSACTION", {}, nullptr);
  return false;
}

// ---- low level ----

bool ConfigStore::Open() {
  std::lock_guard lock(mutex_);
  return OpenLocked();
}

bool ConfigStore::Close() {
  std::lock_guard lock(mutex_);
  CloseLocked();
  return true;
}

SqlRows ConfigStore::Query(std::string_view statement, const std::vector<SqlParam>& params) {
  std::lock_guard lock(mutex_);
  SqlRows rows;
  if (OpenLocked()) (void)RunLocked(statement, params, &rows);
  return rows;
}

bool ConfigStore::Execute(std::string_view statement, const std::vector<SqlParam>& params) {
  std::lock_guard lock(mutex_);
  return OpenLocked() && RunLocked(statement, params, nullptr);
}

std::int64_t ConfigStore::LastInsertId() {
  std::lock_guard lock(mutex_);
  return db_ ? sqlite3_last_insert_rowid(db_.get()) : 0;
}

bool ConfigStore::BeginTransaction(std::string_view) {
  std::lock_guard lock(mutex_);
  return OpenLocked() && RunLocked("BEGIN IMMEDIATE TRANSACTION", {}, nullptr);
}

bool ConfigStore::CommitTransaction(std::string_view) {
  std::lock_guard lock(mutex_);
  return OpenLocked() && RunLocked("COMMIT TRANSACTION", {}, nullptr);
}

bool ConfigStore::RollbackTransaction(std::string_view) {
  std::lock_guard lock(mutex_);
  return OpenLocked() && RunLocked("ROLLBACK TRANSACTION", {}, nullptr);
}

// ---- configuration store ----

std::vector<ComponentRow> ConfigStore::ReadComponents() {
  std::lock_guard lock(mutex_);
  std::vector<ComponentRow> out;
  if (!OpenLocked()) return out;
  SqlRows rows;
  (void)RunLocked("select * from 组件配置表", {}, &rows);
  CloseLocked();
  for (const SqlRow& row : rows) {
    out.push_back(
        {static_cast<int>(row.Int("组件id")), row.Text("组件名称"), row.Text("组件模板")});
  }
  return out;
}

ConfigStore::StoredValue ConfigStore::ReadComponentValueLocked(std::string_view configName,
                                                               std::string_view componentName) {
  SqlRows rows;
  (void)RunLocked("select 组件对应值,组件模板 from 配置视图表 where 配置名称 = ? and 组件名称 = ?",
                  {configName, componentName}, &rows);
  if (rows.empty()) return {};
  return {rows.front().Text("组件对应值"), rows.front().Text("组件模板")};
}

std::string ConfigStore::ReadComponentTemplateLocked(std::string_view componentName) {
  SqlRows rows;
  (void)RunLocked("select * from 组件配置表 where 组件名称 = ?", {componentName}, &rows);
  return rows.empty() ? std::string() : rows.front().Text("组件模板");
}

ConfigStore::StoredValue ConfigStore::ReadComponentValue(std::string_view configName,
                                                         std::string_view componentName) {
  std::lock_guard lock(mutex_);
  if (!OpenLocked()) return {};
  StoredValue result = ReadComponentValueLocked(configName, componentName);
  CloseLocked();
  return result;
}

std::string ConfigStore::ReadComponentTemplate(std::string_view componentName) {
  std::lock_guard lock(mutex_);
  if (!OpenLocked()) return {};
  std::string result = ReadComponentTemplateLocked(componentName);
  CloseLocked();
  return result;
}

std::string ConfigStore::EffectiveValue(std::string_view configName,
                                        std::string_view componentName) {
  std::lock_guard lock(mutex_);
  if (!OpenLocked()) return {};
  std::string result;
  StoredValue stored;
  if (!configName.empty()) stored = ReadComponentValueLocked(configName, componentName);
  if (!stored.组件对应值.empty() && !stored.组件模板.empty()) {
    result = std::move(stored.组件对应值);
  } else {
    result = ReadComponentTemplateLocked(componentName);
  }
  CloseLocked();
  return result;
}

int ConfigStore::CurrentConfigId() {
  std::lock_guard lock(mutex_);
  if (!OpenLocked()) return 0;
  int id = FirstIdLocked("select * from 配置名称表 where 是否当前配置=1", {});
  CloseLocked();
  return id;
}

std::vector<ConfigRow> ConfigStore::ListConfigs(std::optional<int> id) {
  std::lock_guard lock(mutex_);
  std::vector<ConfigRow> out;
  if (!OpenLocked()) return out;
  SqlRows rows;
  if (id) {
    (void)RunLocked("select * from 配置名称表 where id=?", {std::int64_t{*id}}, &rows);
  } else {
    (void)RunLocked("select * from 配置名称表", {}, &rows);
  }
  CloseLocked();
  for (const SqlRow& row : rows) {
    out.push_back({row.Text("配置名称"), static_cast<int>(row.Int("id")),
                   static_cast<int>(row.Int("是否当前配置"))});
  }
  return out;
}

int ConfigStore::ConfigIdByName(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (!OpenLocked()) return 0;
  int id = FirstIdLocked("select * from 配置名称表 where 配置名称=?", {name});
  CloseLocked();
  return id;
}

bool ConfigStore::MarkCurrentConfig(int id) {
  std::lock_guard lock(mutex_);
  if (!OpenLocked()) return false;
  bool ok = InTransactionLocked([&] {
    return RunLocked("update 配置名称表 set 是否当前配置 = 0", {}, nullptr) &&
           RunLocked("update 配置名称表 set 是否当前配置 = 1 where id=?", {std::int64_t{id}},
                     nullptr);
  });
  CloseLocked();
  return ok;
}

bool ConfigStore::UpdateConfigValues(std::string_view name,
                                     const std::vector<ComponentValue>& values) {
  std::lock_guard lock(mutex_);
  if (!OpenLocked()) return false;
  bool ok = InTransactionLocked([&] {
    int cfg = FirstIdLocked("select * from 配置名称表 where 配置名称=?", {name});
    if (cfg == 0) return false;
    for (const ComponentValue& v : values) {
      if (!RunLocked(
              "update 配置项目表 set 组件对应值 = ? where 配置_fk_id = ? and 组件外键id值 = ?",
              {v.组件对应值, std::int64_t{cfg}, std::int64_t{v.组件id}}, nullptr)) {
        return false;
      }
    }
    return true;
  });
  CloseLocked();
  return ok;
}

InsertConfigResult ConfigStore::InsertConfig(std::string_view name,
                                             const std::vector<ComponentValue>& values) {
  std::lock_guard lock(mutex_);
  InsertConfigResult result;
  if (!OpenLocked()) return result;
  int newId = 0;
  bool ok = InTransactionLocked([&] {
    if (FirstIdLocked("select * from 配置名称表 where 配置名称=?", {name}) != 0) return false;
    if (!RunLocked("insert into 配置名称表 (配置名称) values (?)", {name}, nullptr)) return false;
    newId = static_cast<int>(sqlite3_last_insert_rowid(db_.get()));
    for (const ComponentValue& v : values) {
      if (!RunLocked("insert into 配置项目表 (组件外键id值,组件对应值,配置_fk_id) values (?,?,?)",
                     {std::int64_t{v.组件id}, v.组件对应值, std::int64_t{newId}}, nullptr)) {
        return false;
      }
    }
    return true;
  });
  CloseLocked();
  if (ok) result = {true, newId};
  return result;
}

bool ConfigStore::DeleteConfig(int id) {
  std::lock_guard lock(mutex_);
  if (!OpenLocked()) return false;
  bool ok = InTransactionLocked([&] {
    SqlRows rows;
    if (!RunLocked("select * from 配置名称表 where id=?", {std::int64_t{id}}, &rows)) return false;
    if (!rows.empty() && rows.front().Int("是否当前配置") == 1) return false;
    return RunLocked("delete from 配置名称表 where id=?", {std::int64_t{id}}, nullptr) &&
           RunLocked("delete from 配置项目表 where 配置_fk_id=?", {std::int64_t{id}}, nullptr);
  });
  CloseLocked();
  return ok;
}

}  // namespace orvanta

#include "config/ConfigSchema.h"

#include <array>

namespace orvanta {
namespace {

constexpr std::array kMigrations = {
    // Version 1 changes nothing but the stamp: it tells a file that knows about versions from
    // one written before them, so later steps have a starting point.
    Migration{"版本标记", ""},
    // The settings a configuration keeps beyond its component values, one row per name, so a
    // new setting needs no step of its own and the component values stay as an older program
    // reads them. The trigger clears a deleted configuration's rows even when an older program,
    // which knows nothing of this table, deletes it.
    Migration{"配置附加值表",
              "CREATE TABLE 配置附加值表 (配置_fk_id INTEGER NOT NULL, 名称 TEXT NOT NULL, 值 TEXT,"
              " PRIMARY KEY (配置_fk_id, 名称)) WITHOUT ROWID;"
              "CREATE TRIGGER 配置附加值表_随配置删除 AFTER DELETE ON 配置名称表 BEGIN"
              " DELETE FROM 配置附加值表 WHERE 配置_fk_id = old.id; END;"},
};

}  // namespace

std::span<const Migration> ConfigMigrations() {
  return kMigrations;
}

int ConfigSchemaVersion() {
  return static_cast<int>(kMigrations.size());
}

}  // namespace orvanta

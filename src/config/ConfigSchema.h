// The schema versions of the configuration database dat.db and the one list of its migrations.
//
// data/dat.sql is the schema as it stood before versions were stamped (user_version 0) with the
// component templates. Every change after it is a step of ConfigMigrations(), and only there:
// the build applies the steps to the file it makes from dat.sql (so the shipped dat.db is at the
// newest version), and the program applies them at start to a seller's older file
// (ConfigStore::Open). Both end with the same schema, and a test holds them to that.
//
// Adding a step is one entry appended to kMigrations in ConfigSchema.cpp:
//   - a new table, as a script of statements without values:
//       {"配置附加值表",
//        "CREATE TABLE 配置附加值表 (配置_fk_id INTEGER NOT NULL, 名称 TEXT NOT NULL, 值 TEXT);"},
//   - new component rows (their templates are texts), as a function that inserts them with
//     bound values through Database::Execute: {"发布日志组件", {}, AddPublishJournalComponent},
// Rules: append only; never change, reorder or remove a step that has shipped; additive only
// (new tables, new rows; never drop or rename), so the program that wrote a file can still read
// it after a newer one brought it forward.
//
// Thread-safety: constant data.
#pragma once

#include <span>

#include "platform/Migrations.h"

namespace orvanta {

// Every step, in order; entry i brings dat.db from version i to i + 1.
[[nodiscard]] std::span<const Migration> ConfigMigrations();

// The version this program writes and reads: the number of steps.
[[nodiscard]] int ConfigSchemaVersion();

}  // namespace orvanta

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
    // The publish journal (journal/JournalStore.h): one row per submission. The answer excerpt
    // (up to 2 KB) lives in a table of its own, keyed by the entry's id: beside it a journal row
    // is about 200 bytes, so the text filter and the daily chart, which read every row of their
    // range, read a tenth of the pages. 上线核对 is empty, 已上线 or 未找到. The time index (its
    // rowid makes it (时间, id)) serves newest-first paging; the outcome index serves the outcome
    // filter and the daily counts without reading the rows.
    Migration{"发布记录表",
              "CREATE TABLE 发布记录表 (id INTEGER PRIMARY KEY, 时间 INTEGER NOT NULL,"
              " 配置 TEXT NOT NULL DEFAULT '', 账号 TEXT NOT NULL DEFAULT '',"
              " 序号 INTEGER NOT NULL DEFAULT 0, 标题 TEXT NOT NULL DEFAULT '',"
              " 发布类型 TEXT NOT NULL DEFAULT '', 结果 TEXT NOT NULL,"
              " 原因 TEXT NOT NULL DEFAULT '', HTTP状态 INTEGER NOT NULL DEFAULT 0,"
              " 用时毫秒 INTEGER NOT NULL DEFAULT 0, 信息编号 TEXT NOT NULL DEFAULT '',"
              " 上线核对 TEXT NOT NULL DEFAULT '');"
              "CREATE TABLE 发布记录回答表 (记录_fk_id INTEGER PRIMARY KEY,"
              " 回答摘要 TEXT NOT NULL DEFAULT '');"
              "CREATE INDEX 发布记录表_时间 ON 发布记录表 (时间);"
              "CREATE INDEX 发布记录表_结果_时间 ON 发布记录表 (结果, 时间);"},
    // A failed row of the title list shows the last journal entry of its title as a tooltip:
    // one descent of this index (its rowid breaks ties of time) per hover, at any journal size.
    Migration{"发布记录表_标题索引",
              "CREATE INDEX 发布记录表_标题_时间 ON 发布记录表 (标题, 时间);"},
    // The journal's texts packed for the text filter (journal/JournalSearch.h), one row per
    // block of ids. The journal store fills it for entries written before it existed. The index
    // lets a search of the last days skip the older blocks without reading them.
    Migration{"发布记录检索表",
              "CREATE TABLE 发布记录检索表 (块 INTEGER PRIMARY KEY, 最早时间 INTEGER NOT NULL,"
              " 最晚时间 INTEGER NOT NULL, 最后编号 INTEGER NOT NULL, 键 BLOB NOT NULL,"
              " 文本 BLOB NOT NULL);"
              "CREATE INDEX 发布记录检索表_最晚时间 ON 发布记录检索表 (最晚时间);"},
    // The log of the publishing runs (journal/RunLog.h): one row per event of a run, read newest
    // first by id.
    Migration{"运行日志表",
              "CREATE TABLE 运行日志表 (id INTEGER PRIMARY KEY, 时间 INTEGER NOT NULL,"
              " 配置 TEXT NOT NULL DEFAULT '', 账号 TEXT NOT NULL DEFAULT '',"
              " 事件 TEXT NOT NULL, 内容 TEXT NOT NULL DEFAULT '');"},
    // A run asks before each row whether this account published the title lately
    // (journal/RecentPublications.h): one descent of this index per row. Only successes are
    // indexed, titles as compared (trimmed of blanks and full-width spaces); the query repeats
    // these expressions exactly, or SQLite would not use the index.
    Migration{"发布记录表_成功标题索引",
              "CREATE INDEX 发布记录表_成功标题 ON 发布记录表"
              " (账号, trim(标题, char(32, 9, 10, 13, 12288)), 时间)"
              " WHERE 结果 IN ('成功', '核对后成功');"},
};

}  // namespace

std::span<const Migration> ConfigMigrations() {
  return kMigrations;
}

int ConfigSchemaVersion() {
  return static_cast<int>(kMigrations.size());
}

}  // namespace orvanta

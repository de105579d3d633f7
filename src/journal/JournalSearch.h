// JournalSearch: the journal's searchable texts kept apart for the text filter, in table
// 发布记录检索表 (made by the schema step in config/ConfigSchema.cpp).
//
// A text filter has to look at every entry of its range, since no index finds a substring. Asking
// SQLite for five columns of a million rows costs more than searching their bytes, so the texts
// are kept again, packed: one row per block of kSearchBlockEntries consecutive ids, holding each
// entry's title, reason, configuration, account and offer ID with ASCII letters folded, every
// field ended by a NUL, and a key per entry (id, time, outcome, where its texts end). A search
// is then one memmem over each block.
//
// Contract:
//   - The blocks follow the journal's rows: whoever changes a row's searched fields (JournalStore:
//     append, the live check's offer ID, clear) calls RefreshSearchBlocks for its ids, or
//     ClearSearchBlocks, in the same transaction.
//   - RepairSearchBlocks builds the blocks anew when they do not end where the journal ends (a
//     journal written before the blocks existed); a cheap check otherwise.
//   - FindJournalText answers the filter's entries, newest first (time, then id, descending),
//     exactly as a substring test of each field would: ASCII letters without regard to case,
//     '%' and '_' as characters. A text holding a NUL matches nothing (no field holds one as
//     typed text, and the packed fields are separated by it).
//   - The keys and texts are stored as TEXT values of BLOB columns, bytes as they are; numbers in
//     the keys are little-endian whatever the machine.
//
// Thread-safety: none; the caller serialises (JournalStore's mutex).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Database.h"

namespace orvanta {

struct JournalFilter;
struct JournalCursor;

inline constexpr std::int64_t kSearchBlockEntries = 32;

// Rebuilds the blocks that hold ids firstId..lastId (inclusive) from the journal's rows.
// Run it in the transaction that changed the rows.
DbStatus RefreshSearchBlocks(Database& db, std::int64_t firstId, std::int64_t lastId);
DbStatus ClearSearchBlocks(Database& db);
// True when the blocks end where the journal ends.
[[nodiscard]] DbResult<bool> SearchBlocksCurrent(Database& db);
// Builds them whole when they are not current, in its own transaction; for a writable file.
DbStatus RepairSearchBlocks(Database& db);

// The entries matching the filter (whose text is not empty), newest first.
[[nodiscard]] DbResult<std::vector<JournalCursor>> FindJournalText(Database& db,
                                                                   const JournalFilter& filter);

}  // namespace orvanta

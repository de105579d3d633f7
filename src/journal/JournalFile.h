// Opening dat.db for the stores that keep the journal's tables (JournalStore, RunLogStore), each
// with a connection of its own.
//
// Contract: the file that comes with the program is opened, never created: no file is a
// failure, not an empty journal. A file of a newer program (a schema version above this
// program's) is opened read-only, as the configuration store treats it, so it is read and never
// changed; callers refuse writes when Mode() says so.
//
// Thread-safety: a plain function; the connection it returns belongs to the caller.
#pragma once

#include <string>

#include "platform/Database.h"

namespace orvanta {

[[nodiscard]] DbResult<Database> OpenJournalFile(const std::string& path);

}  // namespace orvanta

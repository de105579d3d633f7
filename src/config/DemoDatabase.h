// The demo's own configuration database. `orvanta --demo` must never open the seller's real
// `dat.db`: on the first demo start the database shipped beside the program is copied into a
// per-user demo folder (the program folder may be read-only), and every demo run opens that copy.
// Deleting the demo folder resets the demo.
//
// Thread-safety: plain functions over the file system. Two processes preparing the same folder
// at once are safe: the copy is published without overwriting (a hard link of a finished
// temporary file), so a copy already in use is never replaced.
#pragma once

#include <string>

namespace orvanta {

struct DemoDatabaseResult {
  bool ok = false;
  bool copied = false;  // this call made the copy (first demo start)
  std::string error;    // why it failed, for the status bar
};

// Makes sure `demoDirectory`/dat.db exists, copying `shippedDirectory`/dat.db there when it does
// not. An existing copy is left exactly as it is. The shipped file is only read. Fails (and
// creates no database) when the shipped file is missing or the folder cannot be written.
[[nodiscard]] DemoDatabaseResult PrepareDemoDatabase(const std::string& shippedDirectory,
                                                     const std::string& demoDirectory);

}  // namespace orvanta

// The shipped database whose configuration "默认配置" holds a long generated title list: what
// start-ups, loads and closes with hundreds of thousands of titles are measured and tested on.
// Qt-free; builds the file directly, without the program.
#pragma once

#include <string>

namespace orvanta::testing {

// The title of row `row` (0-based): about 30 characters, the row number at its end.
[[nodiscard]] std::string GeneratedTitle(int row);

// `dir`/dat.db as BuildDemoDatabase makes it, with `rows` generated titles stored in the current
// configuration "默认配置" (as a save writes them). False when it could not be built.
[[nodiscard]] bool BuildDatabaseWithTitles(const std::string& dir, int rows);

}  // namespace orvanta::testing

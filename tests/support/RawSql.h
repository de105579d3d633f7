// Statements a test runs on a database file beside the program's own stores: fixtures (a
// trigger that fails a write, a cleared mark) and counts the stores do not offer.
// Qt-free. Each call opens its own connection; use from one thread at a time.
#pragma once

#include <cstdint>
#include <string>

namespace orvanta::testing {

// True when the statement ran on the existing file `dbPath`.
[[nodiscard]] bool ExecuteSql(const std::string& dbPath, const std::string& sql);
// The first column of the first row as a number (a count); -1 when the query failed.
[[nodiscard]] std::int64_t QueryNumber(const std::string& dbPath, const std::string& sql);

}  // namespace orvanta::testing

// Export of the collected-offer list as a CSV file that spreadsheet programs open directly:
// UTF-8 with a byte order mark (so the Chinese text is recognised), a header row, CR LF line
// ends, fields quoted as RFC 4180 says (when they hold a comma, a quote or a line break; quotes
// doubled). A cell that a spreadsheet would run as a formula (starting with "=", "+", "-", "@",
// a tab or CR) gets a leading "'", so an offer title taken from a web page cannot become one.
//
// Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/OfferList.h"

namespace orvanta {

// Appends one cell, guarded and quoted as above: the one rule for every CSV the program writes
// (the publish journal's export too), so a title cannot become a formula in either.
void AppendCsvCell(std::string& out, std::string_view value);

// Header: "ID号,标题,更新日期,信息网址,处理结果".
[[nodiscard]] std::string OfferListCsv(const std::vector<OfferRow>& rows);

// Writes the CSV to `path` (replacing the file). False with `error` set when it cannot.
[[nodiscard]] bool WriteOfferListCsv(const std::string& path, const std::vector<OfferRow>& rows,
                                     std::string& error);

}  // namespace orvanta

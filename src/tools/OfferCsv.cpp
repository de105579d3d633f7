/*
 * Builds the whole CSV text in memory, then writes it in one go. The header cells are fixed text,
 * while every row field passes through the cell function.
 */
#include "tools/OfferCsv.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orvanta {

void AppendCsvCell(std::string& out, std::string_view value) {
  // strchr also matches the terminating NUL of its list, so a leading NUL byte is excluded first.
  const bool guard =
      !value.empty() && value[0] != '\0' && std::strchr("=+-@\t\r", value[0]) != nullptr;
  const bool quote = value.find_first_of(",\"\r\n") != std::string_view::npos;
  // The guard goes inside the quotes: =1,2 becomes "'=1,2".
  if (quote) out += '"';
  if (guard) out += '\'';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  if (quote) out += '"';
}

std::string OfferListCsv(const std::vector<OfferRow>& rows) {
  std::string out =
      "\xEF\xBB\xBF"
      "ID号,标题,更新日期,信息网址,处理结果\r\n";
  for (const OfferRow& row : rows) {
    const std::string* fields[] = {&row.id, &row.title, &row.date, &row.address, &row.result};
    for (size_t i = 0; i < 5; ++i) {
      if (i > 0) out += ',';
      AppendCsvCell(out, *fields[i]);
    }
    out += "\r\n";
  }
  return out;
}

bool WriteOfferListCsv(const std::string& path, const std::vector<OfferRow>& rows,
                       std::string& error) {
  const std::string text = OfferListCsv(rows);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  // Flushing here brings buffered write errors, such as a full disk, into the result; the closing
  // deleter's return value is discarded.
  if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() ||
      std::fflush(file.get()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace orvanta

#include "tools/OfferCsv.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace orvanta {
namespace {

void AppendField(std::string& out, const std::string& value) {
  std::string text = value;
  if (!text.empty() && std::strchr("=+-@\t\r", text[0]) != nullptr) text.insert(0, "'");
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string OfferListCsv(const std::vector<OfferRow>& rows) {
  std::string out =
      "\xEF\xBB\xBF"
      "ID号,标题,更新日期,信息网址,处理结果\r\n";
  for (const OfferRow& row : rows) {
    const std::string* fields[] = {&row.id, &row.title, &row.date, &row.address, &row.result};
    for (size_t i = 0; i < 5; ++i) {
      if (i > 0) out += ',';
      AppendField(out, *fields[i]);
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
  if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() ||
      std::fflush(file.get()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace orvanta

// The journal's export to CSV and the time text it writes; the queries are in JournalStore.cpp.
#include "journal/JournalStore.h"

#include <cstdio>
#include <iterator>
#include <ostream>
#include <span>

#include "journal/JournalQuery.h"
#include "tools/OfferCsv.h"

namespace orvanta {
namespace {

using namespace journal_query;

constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

std::string FormatJournalTime(std::int64_t timeUtc, int utcOffsetSeconds) {
  const std::int64_t local = timeUtc + utcOffsetSeconds;
  const std::int64_t days = FloorDiv(local, kSecondsPerDay);
  const std::int64_t secs = local - days * kSecondsPerDay;
  std::int64_t y = 0;
  unsigned m = 0;
  unsigned d = 0;
  CivilFromDays(days, y, m, d);
  char text[96];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld:%02lld",
                static_cast<long long>(y), m, d, static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
  return text;
}

DbStatus JournalStore::ExportCsv(const JournalFilter& filter, std::ostream& out,
                                 int utcOffsetSeconds) {
  MutexLock lock(mutex_);
  DbResult<Database*> db = Connection();
  if (!db.HasValue()) return DbStatus::FailureOf(db);
  std::string text =
      "\xEF\xBB\xBF"
      "时间,配置,账号,序号,标题,发布类型,结果,原因,HTTP状态,用时毫秒,信息编号,上线核对\r\n";
  auto flush = [&] {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
    return static_cast<bool>(out);
  };
  // False when the file would not take it.
  auto write = [&](const JournalRow& r) {
    const JournalEntry& e = r.entry;
    const std::string cells[] = {
        FormatJournalTime(e.timeUtc, utcOffsetSeconds),
        e.configuration,
        e.account,
        std::to_string(e.rowNumber),
        e.title,
        e.publishType,
        JournalOutcomeText(e.outcome),
        e.reason,
        std::to_string(e.httpStatus),
        std::to_string(e.elapsedMs),
        e.offerId,
        r.live ? LiveStateText(*r.live) : "",
    };
    for (size_t i = 0; i < std::size(cells); ++i) {
      if (i > 0) text += ',';
      AppendCsvCell(text, cells[i]);
    }
    text += "\r\n";
    return text.size() < 64 * 1024 || flush();
  };
  const DbError refused = DbError::Refused("导出文件写入失败。");
  if (!filter.text.empty()) {
    // A text filter's rows come by key, a thousand at a time.
    DbResult<const std::vector<JournalCursor>*> matches = TextMatches(**db, filter);
    if (!matches.HasValue()) return DbStatus::FailureOf(matches);
    const std::span<const JournalCursor> keys(**matches);
    for (size_t at = 0; at < keys.size(); at += 1000) {
      DbResult<std::vector<JournalRow>> rows =
          RowsOf(**db, keys.subspan(at, std::min<size_t>(1000, keys.size() - at)));
      if (!rows.HasValue()) return DbStatus::FailureOf(rows);
      for (const JournalRow& r : *rows) {
        if (!write(r)) return DbStatus::Failure(refused);
      }
    }
  } else {
    DbResult<Walker> walker = Walker::Start(**db, FilterSql(filter), std::nullopt, kRowColumns);
    if (!walker.HasValue()) return DbStatus::FailureOf(walker);
    while (true) {
      DbResult<DbRow> row = walker->Next();
      if (row.IsFailed()) return DbStatus::FailureOf(row);
      if (row.IsMissing()) break;
      if (!write(ReadRow(*row))) return DbStatus::Failure(refused);
    }
  }
  if (!flush() || !out.flush()) return DbStatus::Failure(refused);
  return DbStatus::Ok();
}

}  // namespace orvanta

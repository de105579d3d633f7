#include "config/TitleListValue.h"

#include <deque>
#include <vector>

#include "config/LoadProgress.h"
#include "config/ValueText.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// Rows copied under one hold of the list's lock. The copy is a few hundred microseconds; the
// escaping, which takes far longer, runs after the lock is let go, so the window's paint (which
// reads the rows it shows through the same lock) never waits long behind a save.
constexpr size_t kWriteChunk = 4096;
constexpr std::string_view kRowOpen = "<row><biaoti>";
constexpr std::string_view kRowMiddle1 = "</biaoti><type>";
constexpr std::string_view kRowMiddle2 = "</type><zhuangtai>";
constexpr std::string_view kRowClose = "</zhuangtai></row>\r\n";

// A cell as stored text read back: a view into the value when nothing needs unescaping,
// otherwise a copy kept in `scratch` until the batch has been appended.
std::string_view Cell(std::string_view stored, std::deque<std::string>& scratch) {
  if (stored.find_first_of("%&") == std::string_view::npos) return stored;
  std::string& decoded = scratch.emplace_back();
  AppendUnescapedMarkup(decoded, stored);
  return decoded;
}

}  // namespace

void AppendTitleListValue(std::string& out, const TitleList& titles, std::string_view fieldName) {
  out.append("<data fieldname=\"");
  AppendAttributeText(out, fieldName);
  out.append("\">\r\n");
  const size_t fixed = kRowOpen.size() + kRowMiddle1.size() + kRowMiddle2.size() + kRowClose.size();
  std::string cells;         // the chunk's cells, one after another
  std::vector<size_t> ends;  // where each cell ends in `cells`, three per row
  for (size_t first = 0;; first += kWriteChunk) {
    cells.clear();
    ends.clear();
    titles.ForEachRow(
        first, first + kWriteChunk,
        [&](size_t, long, std::string_view title, std::string_view type, std::string_view status) {
          for (std::string_view cell : {title, type, status}) {
            cells.append(cell);
            ends.push_back(cells.size());
          }
        });
    if (ends.empty()) break;
    const std::string_view all = cells;
    for (size_t i = 0, begin = 0; i < ends.size(); i += 3) {
      const std::string_view title = all.substr(begin, ends[i] - begin);
      const std::string_view type = all.substr(ends[i], ends[i + 1] - ends[i]);
      const std::string_view status = all.substr(ends[i + 1], ends[i + 2] - ends[i + 1]);
      begin = ends[i + 2];
      if (out.capacity() - out.size() < fixed + title.size() * 2 + 64)
        out.reserve(out.capacity() + out.capacity() / 2 + 4096);
      out.append(kRowOpen);
      AppendEscapedMarkup(out, title);
      out.append(kRowMiddle1);
      AppendEscapedMarkup(out, type);
      out.append(kRowMiddle2);
      AppendEscapedMarkup(out, status);
      out.append(kRowClose);
    }
  }
  out.append("</data>");
}

std::string WriteTitleListValue(const TitleList& titles, std::string_view fieldName) {
  std::string out;
  // About 30 characters (90 bytes) of title and 60 bytes of markup a row.
  out.reserve(titles.RowCount() * 160 + 64);
  AppendTitleListValue(out, titles, fieldName);
  return out;
}

std::string LoadTitleListValue(std::string text, TitleList& titles, LoadProgress& progress,
                               const TitleListLoad& options, std::stop_token stop) {
  titles.Clear();
  ValueTextReader reader(std::move(text));
  const auto root = reader.Root();
  std::string fieldName = reader.Attribute(root, "fieldname");
  const size_t total = static_cast<size_t>(reader.ChildCount(root));
  progress.TitlesTotal = static_cast<int>(total);
  const size_t batch = options.batchRows > 0 ? options.batchRows : TitleListLoad{}.batchRows;
  titles.Reserve(total);
  std::vector<TitleRowInput> rows;
  rows.reserve(std::min(batch, total));
  std::deque<std::string> scratch;
  size_t loaded = 0;
  while (loaded < total && !stop.stop_requested()) {
    size_t end = std::min(total, loaded + batch);
    rows.clear();
    scratch.clear();
    for (size_t i = loaded + 1; i <= end; ++i) {
      const auto row = reader.Child(root, static_cast<int>(i));
      rows.push_back({Cell(reader.TextView(reader.ChildByName(row, "biaoti")), scratch),
                      Cell(reader.TextView(reader.ChildByName(row, "type")), scratch),
                      Cell(reader.TextView(reader.ChildByName(row, "zhuangtai")), scratch)});
    }
    titles.AppendRows(rows);
    loaded = end;
    progress.TitlesLoaded = static_cast<int>(loaded);
    if (options.onBatch) options.onBatch(loaded, total);
  }
  return fieldName;
}

}  // namespace orvanta

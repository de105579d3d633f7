#include "config/TitleListValue.h"

#include <deque>
#include <vector>

#include "config/LoadProgress.h"
#include "config/ValueText.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

constexpr size_t kWriteChunk = 65536;  // rows read under one hold of the list's lock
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
  for (size_t first = 0;; first += kWriteChunk) {
    size_t before = out.size();
    titles.ForEachRow(
        first, first + kWriteChunk,
        [&](size_t, long, std::string_view title, std::string_view type, std::string_view status) {
          if (out.capacity() - out.size() < fixed + title.size() * 2 + 64)
            out.reserve(out.capacity() + out.capacity() / 2 + 4096);
          out.append(kRowOpen);
          AppendEscapedMarkup(out, title);
          out.append(kRowMiddle1);
          AppendEscapedMarkup(out, type);
          out.append(kRowMiddle2);
          AppendEscapedMarkup(out, status);
          out.append(kRowClose);
        });
    if (out.size() == before) break;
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

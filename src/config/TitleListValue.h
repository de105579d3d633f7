// The title list's value text ("标题列表框"): writing it from the TitleList and loading it back
// into the TitleList in batches, with the progress that the start-up window follows.
//
// Layout: "<data fieldname=\"…\">", one "<row><biaoti>…</biaoti><type>…</type><zhuangtai>…
// </zhuangtai></row>" line per row in list order (all three cells escaped), "</data>".
//
// Thread-safety: both functions may run on a worker; the TitleList and LoadProgress guard
// themselves. The load never holds the list's lock for more than one batch.
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace orvanta {

class TitleList;
struct LoadProgress;

[[nodiscard]] std::string WriteTitleListValue(const TitleList& titles, std::string_view fieldName);
// The same, appending to `out` (the benchmark compares it with a bare write).
void AppendTitleListValue(std::string& out, const TitleList& titles, std::string_view fieldName);

struct TitleListLoad {
  // Small enough that the list's lock is never held long: the window reads the list (row count,
  // painting) while the rows arrive.
  size_t batchRows = 4096;
  // After each batch (loaded rows so far, total rows); on the loading thread.
  std::function<void(size_t loaded, size_t total)> onBatch;
};

// Empties `titles`, parses `text` and appends its rows (numbered 1..n) in batches. Sets
// TitlesTotal once the text is parsed and TitlesLoaded after every batch. Returns the
// `fieldname` attribute of the value. A text that does not parse loads no rows. A stop request
// ends the load between two batches.
std::string LoadTitleListValue(std::string text, TitleList& titles, LoadProgress& progress,
                               const TitleListLoad& options = {}, std::stop_token stop = {});

}  // namespace orvanta

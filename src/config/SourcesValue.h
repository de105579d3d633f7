// The value of the text sources ("段落设置选项卡"): the sentences (sub-page 1, "tab4_1") and the
// paragraphs (sub-page 2, "tab4_2"), and which sub-page was showing.
//
// Layout: "<data>", per source "<tab name=… title=…checked=… >", its escaped text on the next
// line, "</tab>", then "</data>". A stored tab may carry a `split` separator: the reader then
// shows each piece followed by the separator and a line break.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// `sourcePage` 1 or 2 marks that source checked; 3 (the label page) marks neither.
[[nodiscard]] std::string WriteSourcesValue(std::string_view sentences, std::string_view paragraphs,
                                            int sourcePage);

struct SourcesValue {
  struct Source {
    std::string title;  // caption of the sub-page's tab label
    std::string text;   // what the edit box shows
    bool checked = false;
  };
  std::optional<Source> sentences;   // "tab4_1"
  std::optional<Source> paragraphs;  // "tab4_2"
  int pageToShow = 0;                // 1 or 2 when a source is checked ("true"); else 0
};
[[nodiscard]] SourcesValue ReadSourcesValue(std::string_view text);

}  // namespace orvanta

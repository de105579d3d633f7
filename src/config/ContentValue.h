// The value of the content library ("内容编辑框"): every content item with its name, model, text
// and tick, the current item of `内容管理_树型框` and the choice mode.
//
// Layout: "<data select=\"N\" contype=\"1|2\">", one "<tab name=… ID=… checked=… model=… >text
// </tab>" line per item in library order, "</data>". Names and texts are escaped (EscapeMarkup).
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "content/ContentLibrary.h"

namespace orvanta {

[[nodiscard]] std::string WriteContentValue(const std::vector<ContentItem>& items,
                                            int currentTreeIndex, ContentChoiceMode mode);

struct ContentValue {
  struct Entry {
    std::string name;
    std::string model;
    std::string text;
    bool checked = false;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  int select = 1;            // tree index to make current; 0 and non-numbers read as 1
  bool checkedOnly = false;  // contype "2": "指定随机"
};
[[nodiscard]] ContentValue ReadContentValue(std::string_view text);

}  // namespace orvanta

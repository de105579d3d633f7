// The value texts of the two libraries that other parts of the program own: the image library
// ("图片设置选项卡") and the publish types ("发布单选框组"). Writers read a snapshot; readers
// give what the library's replace-all takes.
//
// Image layout (the leading blanks are part of the text):
//   <data>
//     <tab title="…" regx="…" minpic="…" maxpic="…">
//       <tb checked="…" title="…">            one per group, in record order
//         <img checked="…">address</img>      one per picture of the group, in record order
//       </tb>
//     </tab>
//   </data>
// Addresses are escaped (EscapeMarkup); attribute values are written with AttributeText.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "images/ImageLibrary.h"
#include "publish/PublishTypes.h"

namespace orvanta {

[[nodiscard]] std::string WriteImageLibraryValue(const ImageLibrarySnapshot& library);

struct ImageLibraryValue {
  ImageLibrarySettings settings;
  std::vector<LoadedImageGroup> groups;  // every tab's groups, in document order
};
[[nodiscard]] ImageLibraryValue ReadImageLibraryValue(std::string_view text);

// "发布单选框组": one line per type (at most four), name "fabuleixing" + position; the three
// addresses and texts escaped. Types the list does not hold are not written.
[[nodiscard]] std::string WritePublishTypesValue(const std::vector<PublishType>& types);
[[nodiscard]] std::vector<PublishType> ReadPublishTypesValue(std::string_view text);

}  // namespace orvanta

// Expansion of the random-text placeholders of a description:
//   【随机句子】 a sentence of the sentence pool      【随机段落】 a paragraph of the paragraph
//   pool 【插入标题】 the title being published (+ " ")     【随机标题】 a random title (+ " ")
//   【附加标签,name】 the text of the additional label called name
// and the choice of the description for one offer.
//
// Thread-safety: the functions are safe to call from any thread, concurrently with edits of the
// pools, the labels, the library and the title list (each guards itself).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta {

class ContentLibrary;
class LabelList;
class TextPool;
class TitleSource;

// Everything an expansion reads. `titles` may be null: 【插入标题】 then gives " " (no selected
// row) and 【随机标题】 the empty text (no titles).
struct ExpansionSources {
  TextPool& sentences;
  TextPool& paragraphs;
  const LabelList& labels;
  const TitleSource* titles = nullptr;
};

inline constexpr std::string_view k随机句子 = "【随机句子】";
inline constexpr std::string_view k随机段落 = "【随机段落】";
inline constexpr std::string_view k插入标题 = "【插入标题】";
inline constexpr std::string_view k随机标题 = "【随机标题】";
inline constexpr int kExpansionPasses = 30;

// 30 passes; in each pass a sentence, a paragraph, the current title and a random title are
// computed (always, so each pool's no-repeat memory advances 30 times) and each replaces the
// first occurrence of its placeholder. Further occurrences stay. Values that bring placeholders
// along are reached by later passes within the same budget. Then ExpandLabels.
[[nodiscard]] std::string ExpandPlaceholders(std::string_view text, const ExpansionSources& src);

// Label text one description may take in all. Ten thousand references to large labels would
// otherwise make a description of gigabytes; past this budget references expand to nothing.
inline constexpr size_t kMaxInsertedLabelBytes = size_t{64} << 20;

// Replaces every 【附加标签,name】 (the shortest text up to the next "】", line breaks included)
// with the text of the first label of that name, or with nothing when there is none. A label's
// text is inserted as it stands: placeholders inside it are not expanded by this call, and a
// reference without its closing "】" stays as it is. A label whose name contains "】" cannot be
// referenced (the reference ends at the first "】"). At most kMaxInsertedLabelBytes of label text
// are inserted; references beyond that expand to nothing.
[[nodiscard]] std::string ExpandLabels(std::string_view text, const LabelList& labels);

// The description for one offer: the candidates of `library` for `kind` (see
// ContentLibrary::CandidateTexts), one of them drawn uniformly and expanded. The empty text when
// there is no candidate.
[[nodiscard]] std::string ChooseDescription(const ContentLibrary& library,
                                            const ExpansionSources& src,
                                            std::string_view kind = "html");

}  // namespace orvanta

#include "content/Placeholders.h"

#include <array>
#include <boost/regex.hpp>
#include <stdexcept>

#include "content/ContentLibrary.h"
#include "content/LabelList.h"
#include "content/TextPool.h"
#include "content/TitleSource.h"
#include "platform/Random.h"

namespace orvanta {
namespace {

constexpr std::array<std::string_view, 4> kPlaceholders = {k随机句子, k随机段落, k插入标题,
                                                           k随机标题};
constexpr size_t kLongestPlaceholder = 18;  // each is 6 three-byte characters

std::string_view Around(const std::string& s, size_t pos, size_t len) {
  // Every byte range that a placeholder touching [pos, pos + len) can cover.
  size_t from = pos >= kLongestPlaceholder - 1 ? pos - (kLongestPlaceholder - 1) : 0;
  size_t to = std::min(s.size(), pos + len + kLongestPlaceholder - 1);
  return std::string_view(s).substr(from, to - from);
}

}  // namespace

std::string ExpandPlaceholders(std::string_view text, const ExpansionSources& src) {
  std::string work(text);
  // present[i] is false once a search found no placeholder i; it turns true again only when a
  // replacement could have formed one (inside the value or across its edges). This spares large
  // descriptions 30 full scans per absent placeholder without changing any result.
  std::array<bool, 4> present = {true, true, true, true};
  for (int pass = 0; pass < kExpansionPasses; ++pass) {
    std::array<std::string, 4> values = {
        src.sentences.Draw(),
        src.paragraphs.Draw(),
        src.titles ? src.titles->CurrentTitle() : std::string(" "),
        src.titles ? src.titles->RandomTitle() : std::string(),
    };
    for (size_t i = 0; i < kPlaceholders.size(); ++i) {
      if (!present[i]) continue;
      size_t pos = work.find(kPlaceholders[i]);
      if (pos == std::string::npos) {
        present[i] = false;
        continue;
      }
      work.replace(pos, kPlaceholders[i].size(), values[i]);
      std::string_view touched = Around(work, pos, values[i].size());
      for (size_t j = 0; j < kPlaceholders.size(); ++j)
        if (!present[j] && touched.find(kPlaceholders[j]) != std::string_view::npos)
          present[j] = true;
    }
  }
  return ExpandLabels(work, src.labels);
}

std::string ExpandLabels(std::string_view text, const LabelList& labels) {
  static const boost::regex kLabelRef("【附加标签,([\\s\\S]*?)】", boost::regex::perl);
  // A match ends at a "】", so nothing after the last one can match. Searching only up to it
  // keeps each unclosed reference from being scanned to the end of a large text again and again.
  size_t lastClose = text.rfind("】");
  if (lastClose == std::string_view::npos) return std::string(text);
  using It = std::string_view::const_iterator;
  const It end = text.begin() + lastClose + std::string_view("】").size();

  LabelList::Snapshot list = labels.Current();
  std::string out;
  out.reserve(text.size());
  size_t inserted = 0;  // bytes of label text put in so far
  It copied = text.begin();
  try {
    boost::match_results<It> m;
    boost::match_flag_type flags = boost::match_default;
    It from = text.begin();
    while (from != end && boost::regex_search(from, end, m, kLabelRef, flags)) {
      std::string_view name(text.data() + (m[1].first - text.begin()),
                            static_cast<size_t>(m[1].second - m[1].first));
      out.append(copied, m[0].first);
      for (const auto& e : *list) {
        if (e.标签备注 == name) {
          if (inserted + e.标签内容.size() <= kMaxInsertedLabelBytes) {
            out.append(e.标签内容);
            inserted += e.标签内容.size();
          }
          break;
        }
      }
      copied = from = m[0].second;
      flags = boost::match_prev_avail | boost::match_not_bob;
    }
  } catch (const std::exception&) {
    // The regex engine gave up (too complex): treat the text as holding no reference.
    return std::string(text);
  }
  out.append(copied, text.end());
  return out;
}

std::string ChooseDescription(const ContentLibrary& library, const ExpansionSources& src,
                              std::string_view kind) {
  std::vector<std::string> candidates = library.CandidateTexts(kind);
  if (candidates.empty()) return {};
  int n = static_cast<int>(candidates.size());
  int i = RandomBetween(1, n);
  return ExpandPlaceholders(candidates[i - 1], src);
}

}  // namespace orvanta

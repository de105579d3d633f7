// Placeholder and label expansion of descriptions (content/Placeholders) over any description,
// pool, title and label texts. Fields: description | sentence pool | paragraph pool | title |
// title | then label name and label text in turn.
//
// Properties: the expansion equals the plain 30-pass rule computed here without its shortcuts
// (same seed, so the same draws), label references are replaced once and never re-expanded, and
// a text without references passes unchanged.
#include <array>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "content/LabelList.h"
#include "content/Placeholders.h"
#include "content/TextPool.h"
#include "content/TitleSource.h"
#include "platform/Random.h"

namespace {

struct Sources {
  orvanta::TextPool sentences{orvanta::TextPool::Kind::kSentences};
  orvanta::TextPool paragraphs{orvanta::TextPool::Kind::kParagraphs};
  orvanta::LabelList labels;
  orvanta::VectorTitleSource titles;
  orvanta::ExpansionSources Expansion() { return {sentences, paragraphs, labels, &titles}; }
};

void Fill(Sources& s, const std::vector<std::string_view>& f) {
  s.sentences.SetText(std::string(f[1]));
  s.paragraphs.SetText(std::string(f[2]));
  s.titles.SetTitles({std::string(f[3]), std::string(f[4])});
  s.titles.SetSelected(f[3].empty() ? -1 : 0);
  for (size_t i = 5; i < f.size(); i += 2) {
    (void)s.labels.AddLabel(std::string(f[i]), i + 1 < f.size() ? std::string(f[i + 1]) : "");
  }
}

std::string PlainRule(std::string text, Sources& s) {
  constexpr std::array<std::string_view, 4> kNames = {orvanta::k随机句子, orvanta::k随机段落,
                                                      orvanta::k插入标题, orvanta::k随机标题};
  for (int pass = 0; pass < orvanta::kExpansionPasses; ++pass) {
    const std::array<std::string, 4> values = {s.sentences.Draw(), s.paragraphs.Draw(),
                                               s.titles.CurrentTitle(), s.titles.RandomTitle()};
    for (size_t i = 0; i < kNames.size(); ++i) {
      size_t at = text.find(kNames[i]);
      if (at != std::string::npos) text.replace(at, kNames[i].size(), values[i]);
    }
  }
  return orvanta::ExpandLabels(text, s.labels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = orvanta::fuzz::Fields(orvanta::fuzz::AsText(data, size), 5);
  const std::string description(f[0]);

  std::string expanded, expected;
  {
    orvanta::ScopedRandomSeed seed(size);
    Sources s;
    Fill(s, f);
    expanded = orvanta::ExpandPlaceholders(description, s.Expansion());
  }
  {
    orvanta::ScopedRandomSeed seed(size);
    Sources s;
    Fill(s, f);
    expected = PlainRule(description, s);
  }
  FUZZ_CHECK(expanded == expected);

  Sources s;
  Fill(s, f);
  if (description.find("【") == std::string::npos) {
    FUZZ_CHECK(orvanta::ExpandLabels(description, s.labels) == description);
  }
  // One pass: a reference whose label text holds another reference leaves that one standing.
  const std::string once = orvanta::ExpandLabels(description, s.labels);
  size_t longestLabel = 0;
  for (const auto& label : s.labels.Labels()) {
    longestLabel = std::max(longestLabel, label.标签内容.size());
  }
  const size_t references = description.size() / std::string_view("【附加标签,】").size();
  FUZZ_CHECK(once.size() <= description.size() + references * longestLabel);
  return 0;
}

// The configuration's value texts (config/ComponentValues, LibraryValues, TitleListValue): every
// reader over any stored text, and round trips: what a writer puts into a value text from any texts
// reads back unchanged (element texts lose only the blanks and line breaks at their ends).
// Fields: a stored text | then texts used as names, texts and rows in turn.
#include <array>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "config/ComponentValues.h"
#include "config/LibraryValues.h"
#include "config/LoadProgress.h"
#include "config/TitleListValue.h"
#include "config/ValueText.h"
#include "platform/TextUtil.h"
#include "titles/TitleList.h"

namespace {

std::string Trimmed(std::string_view text) {
  return std::string(orvanta::TrimBlanks(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto f = orvanta::fuzz::Fields(orvanta::fuzz::AsText(data, size), 7);
  const std::string_view stored = f[0];

  // Readers over whatever the database holds.
  (void)orvanta::ReadContentValue(stored);
  (void)orvanta::ReadIntervalValue(stored);
  (void)orvanta::ReadSourcesValue(stored);
  (void)orvanta::ReadInputControlsValue(stored);
  (void)orvanta::ReadGeneratorValue(stored);
  (void)orvanta::ReadLabelsValue(stored);
  (void)orvanta::ReadImageLibraryValue(stored);
  bool readable = false;
  (void)orvanta::ReadLoginAccount(stored, &readable);
  // The password half of the credentials never reaches the stored text. It may still appear
  // there legitimately: as the account itself, in the stored text, or spelled with entities there
  // (the XML writer puts entity-spelled characters back as themselves).
  const std::string login = orvanta::WriteLoginPanelValue(stored, std::string(f[1]) + ",secret");
  FUZZ_CHECK(login.find("secret") == std::string::npos ||
             stored.find("secret") != std::string_view::npos ||
             stored.find('&') != std::string_view::npos ||
             f[1].find("secret") != std::string_view::npos);
  if (!login.empty()) {
    orvanta::ValueTextReader written{login};
    FUZZ_CHECK(!written.IsParsed() || written.Attribute("@1/password", "value").empty() ||
               login == stored);
  }
  {
    orvanta::TitleList titles;
    orvanta::LoadProgress progress;
    (void)orvanta::LoadTitleListValue(std::string(stored), titles, progress);
  }

  // Content entries: names and texts from the fields.
  std::vector<orvanta::ContentItem> items;
  for (size_t i = 1; i + 1 < f.size() && items.size() < 15; i += 2) {
    orvanta::ContentItem item;
    item.内容名字 = std::string(f[i]);
    item.ID = static_cast<int>(items.size()) + 1;
    item.内容文本 = std::string(f[i + 1]);
    item.model = items.size() % 2 ? "text" : "html";
    item.是否选中 = static_cast<int>(items.size() % 3 == 0);
    items.push_back(item);
  }
  const orvanta::ContentValue content = orvanta::ReadContentValue(
      orvanta::WriteContentValue(items, 2, orvanta::ContentChoiceMode::k指定随机));
  FUZZ_CHECK(content.entries.size() == items.size());
  FUZZ_CHECK(content.select == 2 && content.checkedOnly);
  for (size_t i = 0; i < items.size(); ++i) {
    FUZZ_CHECK(content.entries[i].name == items[i].内容名字);
    FUZZ_CHECK(content.entries[i].model == items[i].model);
    FUZZ_CHECK(content.entries[i].text == Trimmed(items[i].内容文本));
    FUZZ_CHECK(content.entries[i].checked == (items[i].是否选中 == 1));
  }

  // Labels, generator, interval.
  std::vector<orvanta::LabelEntry> labels;
  for (size_t i = 0; i < items.size(); ++i) {
    labels.push_back({static_cast<int>(i) + 1, items[i].内容名字, items[i].内容文本});
  }
  const auto readLabels = orvanta::ReadLabelsValue(orvanta::WriteLabelsValue(labels));
  FUZZ_CHECK(readLabels.size() == labels.size());
  for (size_t i = 0; i < labels.size(); ++i) {
    FUZZ_CHECK(readLabels[i].first == labels[i].标签备注);
    FUZZ_CHECK(readLabels[i].second == Trimmed(labels[i].标签内容));
  }
  const std::array<std::string, 3> words = {std::string(f[2]), std::string(f[3]),
                                            std::string(f[4])};
  const orvanta::GeneratorValue generator =
      orvanta::ReadGeneratorValue(orvanta::WriteGeneratorValue(f[1], words));
  FUZZ_CHECK(generator.pattern == f[1]);
  FUZZ_CHECK(generator.words.size() == 3);
  for (size_t i = 0; i < 3; ++i) FUZZ_CHECK(generator.words[i] == Trimmed(words[i]));
  const orvanta::IntervalValue interval =
      orvanta::ReadIntervalValue(orvanta::WriteIntervalValue(f[5], f[6]));
  FUZZ_CHECK(interval.from == std::string(f[5]) && interval.to == std::string(f[6]));

  // The image library: settings, one group named by a field, its pictures from the others.
  orvanta::ImageLibrarySnapshot images;
  images.settings = {std::string(f[1]), std::string(f[2]), std::string(f[3]), std::string(f[4])};
  images.records.push_back({1, -1, std::string(f[5]), true, orvanta::kImageGroup});
  for (size_t i = 6; i < f.size() && i < 60; ++i) {
    images.records.push_back(
        {static_cast<int>(i), 1, std::string(f[i]), i % 2 == 0, orvanta::kImageEntry});
  }
  const orvanta::ImageLibraryValue library =
      orvanta::ReadImageLibraryValue(orvanta::WriteImageLibraryValue(images));
  FUZZ_CHECK(library.settings == images.settings);
  FUZZ_CHECK(library.groups.size() == 1);
  FUZZ_CHECK(library.groups[0].name == f[5] && library.groups[0].checked);
  FUZZ_CHECK(library.groups[0].images.size() == images.records.size() - 1);
  for (size_t i = 1; i < images.records.size(); ++i) {
    FUZZ_CHECK(library.groups[0].images[i - 1].address == Trimmed(images.records[i].text));
    FUZZ_CHECK(library.groups[0].images[i - 1].checked == images.records[i].checked);
  }

  // The title list: rows of (title, type, status) read back in order, numbered 1..n.
  orvanta::TitleList titles;
  for (size_t i = 1; i + 2 < f.size(); i += 3) {
    if (Trimmed(f[i]).empty()) continue;  // the list holds no empty titles
    titles.AppendRows({{{f[i], f[i + 1], f[i + 2]}}});
  }
  orvanta::TitleList loaded;
  orvanta::LoadProgress progress;
  const std::string field =
      orvanta::LoadTitleListValue(orvanta::WriteTitleListValue(titles, "f"), loaded, progress);
  FUZZ_CHECK(field == "f");
  FUZZ_CHECK(loaded.RowCount() == titles.RowCount());
  for (size_t i = 0; i < titles.RowCount(); ++i) {
    auto a = titles.Row(i), b = loaded.Row(i);
    FUZZ_CHECK(b->number == static_cast<long>(i) + 1);
    FUZZ_CHECK(b->title == Trimmed(a->title) && b->publishType == Trimmed(a->publishType) &&
               b->status == Trimmed(a->status));
  }
  return 0;
}

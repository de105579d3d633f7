/*
 * Makes the demo database first, then fills a title list in memory and stores it through the
 * program's own save function, so a load meets rows in the form a save gives them.
 */
#include "support/TitleDatabase.h"

#include <string_view>
#include <vector>

#include "config/ConfigSave.h"
#include "config/ConfigStore.h"
#include "content/ContentState.h"
#include "support/TempDir.h"
#include "titles/TitleList.h"

namespace orvanta::testing {

std::string GeneratedTitle(int row) {
  return "不锈钢保温杯大容量商务真空杯厂家直销可定制 " + std::to_string(row);
}

bool BuildDatabaseWithTitles(const std::string& dir, int rows) {
  if (!BuildDemoDatabase(dir)) return false;
  TitleList titles;
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) texts.push_back(GeneratedTitle(i));
  // The views point into the strings of texts, which must not change or go away before
  // AppendTitles returns.
  std::vector<std::string_view> views(texts.begin(), texts.end());
  (void)titles.AppendTitles(views);
  ContentState content;
  SaveSources sources;
  sources.titles = &titles;
  sources.content = &content;
  sources.currentConfigName = "默认配置";
  ConfigStore store(dir);
  return SaveConfigurationValues(store, "默认配置", sources).IsOk();
}

}  // namespace orvanta::testing

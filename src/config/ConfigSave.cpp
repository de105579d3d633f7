#include "config/ConfigSave.h"

#include "config/LibraryValues.h"
#include "config/TitleListValue.h"
#include "content/ContentState.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

DbResult<std::string> ValueFor(ConfigStore& store, const std::string& component,
                               const SaveSources& s) {
  const WindowValues& w = s.window;
  if (component == "标题列表框" && s.titles)
    return WriteTitleListValue(*s.titles, s.titleFieldName);
  if (component == "内容编辑框" && s.content)
    return WriteContentValue(s.content->library.Items(), w.contentTreeIndex,
                             s.content->library.ChoiceMode());
  if (component == "发布间隔编辑框组") return WriteIntervalValue(w.intervalFrom, w.intervalTo);
  if (component == "发布单选框组" && s.publishTypes)
    return WritePublishTypesValue(s.publishTypes->Snapshot());
  if (component == "图片设置选项卡" && s.images)
    return WriteImageLibraryValue(s.images->Snapshot());
  if (component == "段落设置选项卡" && s.content)
    return WriteSourcesValue(s.content->sentences.Text(), s.content->paragraphs.Text(),
                             w.sourcePage);
  if (component == "参数设置选项卡") return WriteInputControlsValue(w.inputs);
  if (component == "标题设置选项卡") return WriteGeneratorValue(w.titlePattern, w.words);
  if (component == "附加标签" && s.content) return WriteLabelsValue(s.content->labels.Labels());
  if (component == "优化排名选项卡") return std::string();
  if (component == "登录面板参数") {
    // Built on what the current configuration stored (not on the template).
    std::string stored;
    if (!s.currentConfigName.empty()) {
      auto read = store.ReadComponentValue(s.currentConfigName, component);
      if (read.IsFailed()) return DbResult<std::string>::Failure(read.Error());
      if (read.HasValue()) stored = std::move(read->组件对应值);
    }
    return WriteLoginPanelValue(stored, s.accountCredentials);
  }
  for (const auto& [name, writer] : s.extraWriters)
    if (name == component && writer) return writer();
  // A component this save cannot build: keep what the configuration has.
  DbResult<std::string> kept = store.EffectiveValue(s.currentConfigName, component);
  return kept.IsMissing() ? DbResult<std::string>(std::string()) : kept;
}

// FNV-1a over one text, its length first, so that moving bytes from one text to the next
// changes the digest.
void Mix(uint64_t& h, std::string_view text) {
  auto mixByte = [&h](unsigned char b) {
    h ^= b;
    h *= 1099511628211ull;
  };
  for (size_t n = text.size(), i = 0; i < sizeof n; ++i)
    mixByte(static_cast<unsigned char>(n >> (8 * i)));
  for (char c : text) mixByte(static_cast<unsigned char>(c));
}

}  // namespace

uint64_t SettingsDigest(const SaveSources& s) {
  const WindowValues& w = s.window;
  uint64_t h = 14695981039346656037ull;
  if (s.content) {
    Mix(h, WriteContentValue(s.content->library.Items(), 0, s.content->library.ChoiceMode()));
    Mix(h, WriteSourcesValue(s.content->sentences.Text(), s.content->paragraphs.Text(), 1));
    Mix(h, WriteLabelsValue(s.content->labels.Labels()));
  }
  if (s.publishTypes) Mix(h, WritePublishTypesValue(s.publishTypes->Snapshot()));
  if (s.images) Mix(h, WriteImageLibraryValue(s.images->Snapshot()));
  Mix(h, WriteIntervalValue(w.intervalFrom, w.intervalTo));
  Mix(h, WriteInputControlsValue(w.inputs));
  Mix(h, WriteGeneratorValue(w.titlePattern, w.words));
  for (const auto& [name, value] : s.extras) {
    Mix(h, name);
    Mix(h, value);
  }
  return h;
}

DbResult<std::vector<ComponentValue>> BuildComponentValues(ConfigStore& store,
                                                           const SaveSources& sources) {
  using Result = DbResult<std::vector<ComponentValue>>;
  DbResult<std::vector<ComponentRow>> rows = store.ReadComponents();
  if (!rows.HasValue()) return Result::Failure(rows.Error());
  std::vector<ComponentValue> values;
  for (const ComponentRow& row : *rows) {
    DbResult<std::string> value = ValueFor(store, row.组件名称, sources);
    if (!value.HasValue()) return Result::Failure(value.Error());
    values.push_back({row.组件id, std::move(value).Value()});
  }
  return values;
}

DbStatus SaveConfigurationValues(ConfigStore& store, const std::string& name,
                                 const SaveSources& sources) {
  // Refused before anything is built: building reads a long title list for nothing otherwise.
  if (std::string refusal = store.WriteRefusal(); !refusal.empty())
    return DbStatus::Failure(DbError::Refused(std::move(refusal)));
  DbResult<std::vector<ComponentValue>> values = BuildComponentValues(store, sources);
  if (!values.HasValue()) return DbStatus::FailureOf(values);
  return store.UpdateConfigValues(name, *values, sources.extras);
}

DbResult<int> SaveConfigurationValuesAs(ConfigStore& store, const std::string& name,
                                        const SaveSources& sources) {
  if (std::string refusal = store.WriteRefusal(); !refusal.empty())
    return DbResult<int>::Failure(DbError::Refused(std::move(refusal)));
  DbResult<std::vector<ComponentValue>> values = BuildComponentValues(store, sources);
  if (!values.HasValue()) return DbResult<int>::Failure(values.Error());
  return store.InsertConfig(name, *values, /*makeCurrent=*/true, sources.extras);
}

}  // namespace orvanta

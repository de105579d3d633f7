#include "config/ConfigSave.h"

#include <string_view>

#include "config/LibraryValues.h"
#include "config/TitleListValue.h"
#include "content/ContentState.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// How one component's value is built. `given` tells whether the save was handed what the
// writer reads; when it was not, the component keeps what the configuration has.
struct ComponentWriter {
  std::string_view component;
  bool (*given)(const SaveSources&);
  DbResult<std::string> (*write)(ConfigStore&, const SaveSources&);
};

bool Always(const SaveSources&) {
  return true;
}

// Built on what the current configuration stored (not on the template).
DbResult<std::string> LoginPanelValue(ConfigStore& store, const SaveSources& s) {
  std::string stored;
  if (!s.currentConfigName.empty()) {
    auto read = store.ReadComponentValue(s.currentConfigName, "登录面板参数");
    if (read.IsFailed()) return DbResult<std::string>::Failure(read.Error());
    if (read.HasValue()) stored = std::move(read->组件对应值);
  }
  return WriteLoginPanelValue(stored, s.accountCredentials);
}

constexpr ComponentWriter kWriters[] = {
    {"标题列表框", [](const SaveSources& s) { return s.titles != nullptr; },
     [](ConfigStore&, const SaveSources& s) -> DbResult<std::string> {
       return WriteTitleListValue(*s.titles, s.titleFieldName);
     }},
    {"内容编辑框", [](const SaveSources& s) { return s.content != nullptr; },
     [](ConfigStore&, const SaveSources& s) -> DbResult<std::string> {
       return WriteContentValue(s.content->library.Items(), s.window.contentTreeIndex,
                                s.content->library.ChoiceMode());
     }},
    {"发布间隔编辑框组", Always,
     [](ConfigStore&, const SaveSources& s) -> DbResult<std::string> {
       return WriteIntervalValue(s.window.intervalFrom, s.window.intervalTo);
     }},
    {"发布单选框组", [](const SaveSources& s) { return s.publishTypes != nullptr; },
     [](ConfigStore&, const SaveSources& s) -> DbResult<std::string> {
       return WritePublishTypesValue(s.publishTypes->Snapshot());
     }},
    {"图片设置选项卡", [](const SaveSources& s) { return s.images != nullptr; },
     [](ConfigStore&, const SaveSources& s) -> DbResult<std::string> {
       return WriteImageLibraryValue(s.images->Snapshot());
     }},
    {"段落设置选项卡", [](const SaveSources& s) { return s.content != nullptr; },
     [](ConfigStore&, const SaveSources& s) -> DbResult<std::string> {
       return WriteSourcesValue(s.content->sentences.Text(), s.content->paragraphs.Text(),
                                s.window.sourcePage);
     }},
    {"参数设置选项卡", Always,
     [](ConfigStore&, const SaveSources& s) -> DbResult<std::string> {
       return WriteInputControlsValue(s.window.inputs);
     }},
    {"标题设置选项卡", Always,
     [](ConfigStore&, const SaveSources& s) -> DbResult<std::string> {
       return WriteGeneratorValue(s.window.titlePattern, s.window.words);
     }},
    {"附加标签", [](const SaveSources& s) { return s.content != nullptr; },
     [](ConfigStore&, const SaveSources& s) -> DbResult<std::string> {
       return WriteLabelsValue(s.content->labels.Labels());
     }},
    {"优化排名选项卡", Always,
     [](ConfigStore&, const SaveSources&) -> DbResult<std::string> { return std::string(); }},
    {"登录面板参数", Always, LoginPanelValue},
};

DbResult<std::string> ValueFor(ConfigStore& store, const std::string& component,
                               const SaveSources& s) {
  for (const ComponentWriter& w : kWriters) {
    if (w.component == component && w.given(s)) return w.write(store, s);
  }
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
  // The length goes in lowest byte first. Without it, "ab" then "c" would feed the same bytes as
  // "a" then "bc".
  for (size_t n = text.size(), i = 0; i < sizeof n; ++i)
    mixByte(static_cast<unsigned char>(n >> (8 * i)));
  for (char c : text) mixByte(static_cast<unsigned char>(c));
}

}  // namespace

// The title list, the login panel and the extra writers are not mixed in, so changes there leave
// the digest alone. Null sources are skipped, which makes digests comparable only when the same
// sources were set.
uint64_t SettingsDigest(const SaveSources& s) {
  const WindowValues& w = s.window;
  uint64_t h = 14695981039346656037ull;
  if (s.content) {
    // The tree index here and the page number in the next call are constants, so selecting another
    // item or sub-page does not count as a changed setting.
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
    // One failed component fails the whole build, so no partial list reaches the store.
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

// ConfigUi's loads: the configuration read on the loader, applied on the GUI thread, the title
// list appended in batches on the loader.
#include "config/ui/ConfigUi.h"

#include <QPointer>
#include <memory>
#include <system_error>
#include <utility>

#include "shell/PostToUi.h"
#include "shell/Shell.h"
#include "config/ConfigStore.h"
#include "config/CurrentConfigName.h"
#include "config/LibraryValues.h"
#include "config/LoadProgress.h"
#include "config/TitleListValue.h"
#include "images/ImageLibrary.h"
#include "publish/PublishTypes.h"
#include "titles/TitleList.h"

namespace orvanta::ui {
namespace {

QString LoadFailureText(const DbError& error) {
  return QStringLiteral("读取配置失败，没有载入配置：") +
         QString::fromStdString(DescribeForSeller(error));
}

}  // namespace

void ConfigUi::LoadConfiguration(std::optional<int> id) {
  // A load replaces every list: no publishing run may keep working on the old ones.
  StopRunFor("稍等,正在加载配置信息...");
  shell_.LockMainWindow(false);
  shell_.ShowStatus(QStringLiteral("稍等,正在加载配置信息..."));
  loadProblem_.clear();
  // Every read happens on the loader: another writer (a journal being upgraded, a clear) may
  // hold dat.db for seconds, and the GUI thread must not wait for it.
  StartLoad(id);
}

ConfigUi::LoadedConfiguration ConfigUi::ReadConfiguration(std::optional<int> id) {
  LoadedConfiguration read;
  ConfigStore* store = ws_.store;
  auto failed = [&read](const DbError& error) {
    if (!read.problem) read.problem = error;
  };
  read.configId = id.value_or(0);
  if (!id && store) {
    DbResult<int> current = store->CurrentConfigId();
    if (current.IsFailed()) failed(current.Error());
    read.configId = current.ValueOr(0);
  }
  if (store && read.configId > 0) {
    auto rows = store->ListConfigs(read.configId);
    if (rows.IsFailed()) failed(rows.Error());
    if (rows.HasValue() && !rows->empty()) read.name = rows->front().配置名称;
  }
  DbResult<ComponentTexts> texts = ReadComponentTexts(read.name);
  if (texts.IsFailed()) failed(texts.Error());
  DbResult<ExtraValues> extras = store ? store->ReadExtras(read.name) : ExtraValues{};
  if (extras.IsFailed()) failed(extras.Error());
  read.texts = texts.ValueOr({});
  read.extras = extras.ValueOr({});
  // After a failed read nothing loads under the configuration's name: a later save would write
  // what the window then holds over everything the configuration stores.
  if (read.problem) {
    read.name.clear();
    read.configId = 0;
  }
  return read;
}

void ConfigUi::ApplyConfiguration(const LoadedConfiguration& read) {
  if (read.problem && loadProblem_.isEmpty()) loadProblem_ = LoadFailureText(*read.problem);
  ApplyComponents(read.texts);
  // After the picture library's replace, so the remembered choice mode is the one that holds.
  ApplyExtras(controls_.extras, ExtrasFromMap(read.extras), ws_.images);
  ws_.currentName.Set(read.name);
  shell_.SetConfigStatus(ConfigStatusText(read.name));
  // The title list is still arriving here; "加载完毕" comes when it has (a long list would
  // otherwise read as loaded while it is not).
}

DbResult<ConfigUi::ComponentTexts> ConfigUi::ReadComponentTexts(const std::string& name) {
  ConfigStore* store = ws_.store;
  ComponentTexts texts;
  for (size_t i = 0; store && i < kGuiComponents.size(); ++i) {
    DbResult<std::string> text = store->EffectiveValue(name, kGuiComponents[i]);
    if (text.IsFailed()) return DbResult<ComponentTexts>::Failure(text.Error());
    if (text.HasValue()) texts[i] = std::move(text).Value();
  }
  return texts;
}

void ConfigUi::ApplyComponents(const ComponentTexts& texts) {
  // In the load's order; kGuiComponents lists them so. The radio buttons and the picture page
  // follow their libraries' replace-all through their observers.
  ws_.publishTypes.ReplaceAll(ReadPublishTypesValue(texts[0]));
  ApplyContentValue(controls_, ReadContentValue(texts[1]));
  ApplyIntervalValue(controls_, ReadIntervalValue(texts[2]));
  ImageLibraryValue images = ReadImageLibraryValue(texts[3]);
  (void)ws_.images.Replace(std::move(images.settings), std::move(images.groups));
  ApplySourcesValue(controls_, ws_.content, ReadSourcesValue(texts[4]));
  // Read strictly: a value that is not well-formed sets none of its controls.
  if (auto inputs = ReadInputControlsValue(texts[5])) ApplyInputControls(controls_, *inputs);
  ApplyGeneratorValue(controls_, ReadGeneratorValue(texts[6]));
  ApplyLabelsValue(controls_, ReadLabelsValue(texts[7]));
}

void ConfigUi::StartLoad(std::optional<int> id) {
  uint64_t load = 0;
  {
    std::lock_guard lock(mutex_);
    titleLoadRunning_ = true;
    load = ++loadNumber_;
  }
  emit titleImportAvailable(false);
  if (loaderBusy_) {
    // Two loads must never write the list at once: the running one stops, this one follows its
    // end (a later request replaces this one, whose list would be replaced anyway).
    loader_.RequestStop();
    nextLoad_ = [this, id, load] { RunLoad(id, load); };
    return;
  }
  RunLoad(id, load);
}

bool ConfigUi::NewestLoad(uint64_t load) const {
  std::lock_guard lock(mutex_);
  return load == loadNumber_;
}

void ConfigUi::RunLoad(std::optional<int> id, uint64_t load) {
  // Written by the worker, read by its completion (after the worker's end): whether it loaded
  // the whole list as the newest load, and the rows it left.
  auto finished = std::make_shared<bool>(false);
  auto rows = std::make_shared<size_t>(0);
  auto readFailure = std::make_shared<std::optional<DbError>>();
  auto work = [this, id, load, finished, rows, readFailure](std::stop_token stop) {
    auto read = std::make_shared<LoadedConfiguration>(ReadConfiguration(id));
    if (stop.stop_requested()) return;
    const std::string name = read->name;
    const int configId = read->configId;
    // Applied on the GUI thread while the titles are read here; a newer load's read replaces it.
    PostToUi(this, [this, load, read] {
      if (NewestLoad(load)) ApplyConfiguration(*read);
    });
    // The mark is a database write (a disk sync): it belongs on the worker, not the GUI thread,
    // and is skipped when the configuration is already the current one (every start-up) or the
    // mark cannot be read. A mark that fails to write costs only the choice at the next start.
    if (ws_.store && configId > 0) {
      DbResult<int> current = ws_.store->CurrentConfigId();
      if (!current.IsFailed() && current.ValueOr(0) != configId)
        (void)ws_.store->MarkCurrentConfig(configId);
    }
    auto status = [this](const QString& text) {
      PostToUi(this, [this, text] { shell_.ShowStatus(text); });
    };
    std::string text;
    if (ws_.store) {
      DbResult<std::string> read = ws_.store->EffectiveValue(name, "标题列表框");
      if (read.IsFailed()) *readFailure = read.Error();
      if (read.HasValue()) text = std::move(read).Value();
    }
    ws_.load.ConfigDataRead = true;
    status(QStringLiteral("稍等不要进行其他操作,正在读取标题数据..."));
    status(QStringLiteral("稍等不要进行其他操作,开始载入标题数据..."));
    // A stopped run's last answers must land on the rows that were published, not on the
    // rows of the list loaded in their place.
    WaitForPublications(stop);
    if (stop.stop_requested()) return;
    TitleListLoad options;
    options.onBatch = [this](size_t loaded, size_t) {
      PostToUi(this, [this, loaded] {
        emit titleCountCaptionChanged(QStringLiteral("正在载入第：%1 条").arg(qulonglong(loaded)));
      });
    };
    std::string fieldName =
        LoadTitleListValue(std::move(text), ws_.titles, ws_.load, options, stop);
    if (stop.stop_requested()) return;
    {
      std::lock_guard lock(mutex_);
      // A newer load is waiting for this worker's end: its list is the one that counts.
      if (load != loadNumber_) return;
      titleFieldName_ = fieldName;
      titleLoadRunning_ = false;
    }
    *rows = ws_.titles.RowCount();
    *finished = true;
    ws_.load.ConfigLoadFinished = true;
  };
  auto done = [this, finished, rows, readFailure] {
    loaderBusy_ = false;
    if (auto next = std::exchange(nextLoad_, nullptr)) {
      next();
      return;
    }
    if (!*finished) return;
    emit titleCountCaptionChanged(QStringLiteral("共：%1 条").arg(qulonglong(*rows)));
    emit titleImportAvailable(true);
    shell_.UnlockMainWindow();
    if (*readFailure) {
      if (loadProblem_.isEmpty()) loadProblem_ = LoadFailureText(**readFailure);
      // Its titles are missing: saving over the configuration would lose them.
      ws_.currentName.Set(std::string());
      shell_.SetConfigStatus(ConfigStatusText(std::string()));
    }
    shell_.ShowStatus(loadProblem_.isEmpty() ? QStringLiteral("配置信息加载完毕！") : loadProblem_);
    // What was just loaded is what the configuration stores.
    (void)changes_.TakeTitleChanges();
    changes_.SetStoredDigest(SettingsDigest(GatherSaveSources()));
    emit titleLoadFinished();
    if (auto retry = std::exchange(closeAfterLoad_, nullptr)) retry();
  };
  // The worker reaches the window only through posts bound to this object: they are dropped
  // once it is gone, and its destructor stops and joins the worker first.
  loaderBusy_ = true;
  try {
    loader_.Start(std::move(work), this, std::move(done));
  } catch (const std::system_error&) {
    // No thread: the configuration stays as it is, and the window must not stay locked.
    loaderBusy_ = false;
    {
      std::lock_guard lock(mutex_);
      titleLoadRunning_ = false;
    }
    emit titleImportAvailable(true);
    shell_.UnlockMainWindow();
  }
}

}  // namespace orvanta::ui

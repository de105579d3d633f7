#include "config/ui/ConfigUi.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <memory>
#include <system_error>
#include <utility>

#include "shell/AppState.h"
#include "shell/Dialogs.h"
#include "shell/NamedWidgets.h"
#include "shell/PostToUi.h"
#include "shell/Shell.h"
#include "config/LibraryValues.h"
#include "config/TitleListValue.h"
#include "config/ui/ConfigManagerWindow.h"

namespace orvanta::ui {
namespace {

QString ConfigStatusText(const std::string& name) {
  return name.empty() ? QStringLiteral("当前配置：* 未保存")
                      : QStringLiteral("当前配置：") + QString::fromStdString(name);
}

QString LoadFailureText(const DbError& error) {
  return QStringLiteral("读取配置失败，没有载入配置：") +
         QString::fromStdString(DescribeForSeller(error));
}

// A file of a newer program is read-only for the run: a save says so instead of failing later.
bool RefusedByReadOnlyFile(Shell& shell, AppState& state) {
  const std::string refusal = state.configStore ? state.configStore->WriteRefusal() : std::string();
  if (refusal.empty()) return false;
  ShowMessage(&shell.Frame(), QStringLiteral("提示："), QString::fromStdString(refusal));
  return true;
}

}  // namespace

ConfigUi::ConfigUi(Shell& shell, AppState& state, WindowControls controls)
    : QObject(&shell.Frame()),
      shell_(shell),
      state_(state),
      controls_(std::move(controls)),
      changes_(state.titleList) {
  setObjectName(QStringLiteral("ConfigUi"));
}

// A save is never cut short: the saver's destructor waits until it has written, but no longer
// for publications, whose workers are gone with the window (the stop ends that wait).
ConfigUi::~ConfigUi() = default;

bool ConfigUi::TitleLoadRunning() const {
  std::lock_guard lock(mutex_);
  return titleLoadRunning_;
}

bool ConfigUi::LoadSettled() const {
  return state_.load.ConfigLoadFinished.load() && !loaderBusy_ && !TitleLoadRunning();
}

std::string ConfigUi::TitleFieldName() const {
  std::lock_guard lock(mutex_);
  return titleFieldName_;
}

void ConfigUi::StopRunFor(const char* statusText) {
  emit runStopWanted(QString::fromUtf8(statusText));
}

void ConfigUi::WaitForPublications(std::stop_token stop) {
  (void)state_.publicationsInFlight.WaitIdle(Shell::kPublicationWaitLimit, stop);
}

bool ConfigUi::CloseAfterLoad(std::function<void()> retry) {
  if (!TitleLoadRunning()) return false;
  closeAfterLoad_ = std::move(retry);
  shell_.ShowStatus(QStringLiteral("正在加载配置信息，加载完毕后将关闭程序..."));
  return true;
}

// ---- load ----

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
  ConfigStore* store = state_.configStore.get();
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
  ApplyExtras(controls_.extras, ExtrasFromMap(read.extras), state_.imageLibrary);
  state_.SetCurrentConfigName(read.name);
  shell_.SetConfigStatus(ConfigStatusText(read.name));
  // The title list is still arriving here; "加载完毕" comes when it has (a long list would
  // otherwise read as loaded while it is not).
}

bool ConfigUi::HasUnsavedChanges() {
  return changes_.HasChanges(SettingsDigest(GatherSaveSources()));
}

void ConfigUi::RunStoreWork(std::function<void()> work, std::function<void()> done) {
  std::function<void()> without = done;
  try {
    storeWork_.Start([work = std::move(work)](std::stop_token) { work(); }, this, std::move(done));
  } catch (const std::system_error&) {
    // No thread: the work is not done, and its end says what is missing.
    without();
  }
}

bool ConfigUi::SwitchTo(int id, const std::string& name, QWidget* asker) {
  ConfigStore* store = state_.configStore.get();
  if (id <= 0 || !store) return false;
  // Without a current configuration there is nothing to save into (the save-as dialog is the
  // way to keep such a state), and without changes nothing is lost.
  if (state_.CurrentConfigName().empty() || !HasUnsavedChanges()) {
    LoadConfiguration(id);
    return true;
  }
  const QString title = QStringLiteral("提示：");
  if (name == state_.CurrentConfigName()) {
    // Loading the current configuration again is how its stored state comes back: saving
    // first would store exactly what the seller wants to drop.
    if (AskQuestion(asker, title, QStringLiteral("重新载入将放弃当前配置未保存的修改，是否继续？"),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
      return false;
    LoadConfiguration(id);
    return true;
  }
  switch (AskQuestion(asker, title, QStringLiteral("是否先保存当前配置？"),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
      break;
    case QMessageBox::No:
      LoadConfiguration(id);
      return true;
    default:  // 取消, Esc
      return false;
  }
  QPointer<ConfigUi> self(this);
  bool started = StartSave(false, [self, id](bool ok) {
    if (!self) return;
    if (ok) {
      self->LoadConfiguration(id);
      return;
    }
    // The save said "保存配置失败！"; the configuration and its changes stay as they are.
    ShowMessage(&self->shell_.Frame(), QStringLiteral("提示："),
                QStringLiteral("保存配置失败，没有载入所选配置。当前配置和修改都还在，"
                               "可以重试保存，或选择“否”不保存直接载入。"));
  });
  if (!started) ShowMessage(asker, title, QStringLiteral("现在无法保存配置，没有载入所选配置。"));
  return started;
}

DbResult<ConfigUi::ComponentTexts> ConfigUi::ReadComponentTexts(const std::string& name) {
  ConfigStore* store = state_.configStore.get();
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
  state_.publishTypes.ReplaceAll(ReadPublishTypesValue(texts[0]));
  ApplyContentValue(controls_, ReadContentValue(texts[1]));
  ApplyIntervalValue(controls_, ReadIntervalValue(texts[2]));
  ImageLibraryValue images = ReadImageLibraryValue(texts[3]);
  (void)state_.imageLibrary.Replace(std::move(images.settings), std::move(images.groups));
  ApplySourcesValue(controls_, state_, ReadSourcesValue(texts[4]));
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
    if (state_.configStore && configId > 0) {
      DbResult<int> current = state_.configStore->CurrentConfigId();
      if (!current.IsFailed() && current.ValueOr(0) != configId)
        (void)state_.configStore->MarkCurrentConfig(configId);
    }
    auto status = [this](const QString& text) {
      PostToUi(this, [this, text] { shell_.ShowStatus(text); });
    };
    std::string text;
    if (state_.configStore) {
      DbResult<std::string> read = state_.configStore->EffectiveValue(name, "标题列表框");
      if (read.IsFailed()) *readFailure = read.Error();
      if (read.HasValue()) text = std::move(read).Value();
    }
    state_.load.ConfigDataRead = true;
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
        LoadTitleListValue(std::move(text), state_.titleList, state_.load, options, stop);
    if (stop.stop_requested()) return;
    {
      std::lock_guard lock(mutex_);
      // A newer load is waiting for this worker's end: its list is the one that counts.
      if (load != loadNumber_) return;
      titleFieldName_ = fieldName;
      titleLoadRunning_ = false;
    }
    *rows = state_.titleList.RowCount();
    *finished = true;
    state_.load.ConfigLoadFinished = true;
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
      state_.SetCurrentConfigName(std::string());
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

// ---- save ----

SaveSources ConfigUi::GatherSaveSources() {
  SaveSources s;
  s.titles = &state_.titleList;
  s.content = &state_.content;
  s.images = &state_.imageLibrary;
  s.publishTypes = &state_.publishTypes;
  s.window = GatherWindowValues(controls_);
  s.extras = ToMap(GatherExtras(controls_.extras));
  s.titleFieldName = TitleFieldName();
  s.accountCredentials = state_.market.login.AccountCredentials();
  s.currentConfigName = state_.CurrentConfigName();
  return s;
}

bool ConfigUi::StartSave(bool closing, std::function<void(bool)> done) {
  std::string name = state_.CurrentConfigName();
  if (name.empty() || state_.SaveInProgress.load() || !state_.configStore) return false;
  if (RefusedByReadOnlyFile(shell_, state_)) return closing;
  StopRunFor(closing ? "准备关闭系统！" : "保存配置中...");
  state_.SaveInProgress = true;
  shell_.LockMainWindow(true);
  shell_.ShowStatus(QStringLiteral("稍等,正在保存配置..."));
  SaveSources sources = GatherSaveSources();
  const uint64_t digest = SettingsDigest(sources);
  StartSaveWorker(
      [this, name, sources = std::move(sources)](std::stop_token) {
        return SaveConfigurationValues(*state_.configStore, name, sources).IsOk();
      },
      [this, closing, digest, done = std::move(done)](bool ok) {
        if (ok) changes_.SetStoredDigest(digest);
        shell_.ShowStatus(ok ? QStringLiteral("保存配置成功！") : QStringLiteral("保存配置失败！"));
        shell_.EndSavingAnimation(QStringLiteral("保存配置完毕！"));
        // A closing save that failed keeps the program open: ending it would lose the changes.
        if (!(closing && ok)) shell_.UnlockMainWindow();
        emit saveFinished(ok);
        if (done) done(ok);
        if (closing && ok) emit closingSaveWritten();
      });
  return true;
}

bool ConfigUi::StartSaveAs(const std::string& name, bool closing) {
  if (name.empty() || state_.SaveInProgress.load() || !state_.configStore) return false;
  if (RefusedByReadOnlyFile(shell_, state_)) return closing;
  StopRunFor("保存配置中...");
  state_.SaveInProgress = true;
  shell_.LockMainWindow(true);
  shell_.ShowStatus(QStringLiteral("稍等,正在保存配置..."));
  SaveSources sources = GatherSaveSources();
  const uint64_t digest = SettingsDigest(sources);
  const std::string from = sources.currentConfigName;
  StartSaveWorker(
      [this, name, sources = std::move(sources)](std::stop_token) {
        const bool ok = SaveConfigurationValuesAs(*state_.configStore, name, sources).HasValue();
        if (ok) state_.SetCurrentConfigName(name);
        return ok;
      },
      [this, name, from, closing, digest](bool ok) {
        if (ok) {
          changes_.SetStoredDigest(digest);
          shell_.SetConfigStatus(ConfigStatusText(name));
          shell_.ShowStatus(QStringLiteral("保存配置成功！"));
          emit savedAs(QString::fromStdString(from), QString::fromStdString(name));
        } else {
          shell_.ShowStatus(QStringLiteral("保存配置失败，配置名可能重复！"));
        }
        shell_.EndSavingAnimation(QStringLiteral("保存配置完毕！"));
        // A save-as at closing that failed keeps the program open with its message.
        if (!(closing && ok)) shell_.UnlockMainWindow();
        emit saveFinished(ok);
        if (closing && ok) emit closingSaveWritten();
      });
  return true;
}

void ConfigUi::StartSaveWorker(std::function<bool(std::stop_token)> write,
                               std::function<void(bool ok)> finished) {
  // Written by the worker, read by the completion after the worker's end.
  auto ok = std::make_shared<bool>(false);
  auto work = [this, write = std::move(write), ok](std::stop_token stop) {
    WaitForPublications(stop);
    // Rows written from here on (a late answer) belong to the next save.
    const bool titleChanges = changes_.TakeTitleChanges();
    *ok = write(stop);
    if (!*ok) changes_.RestoreTitleChanges(titleChanges);
    // Before the completion is posted: whoever sees the flag still set on the GUI thread is
    // sure to see the completion after it.
    state_.SaveInProgress = false;
  };
  try {
    saver_.Start(std::move(work), this, [ok, finished] { finished(*ok); });
  } catch (const std::system_error&) {
    // Without a thread nothing was written: the save ends as a failed one.
    state_.SaveInProgress = false;
    finished(false);
    return;
  }
  shell_.StartSavingAnimation();
}

void ConfigUi::SaveButton() {
  if (state_.CurrentConfigName().empty()) {
    OpenManager(ConfigManagerMode::k保存配置);
    return;
  }
  (void)StartSave(false);
}

bool ConfigUi::OpenManager(ConfigManagerMode mode, bool closing) {
  ConfigManagerWindow manager(*this, mode, &shell_.Frame());
  manager.SetClosingProgram(closing);
  manager.exec();
  return manager.SaveStarted();
}

ConfigButtons::ConfigButtons(QWidget* parent) : QGroupBox(QStringLiteral("配置管理："), parent) {
  setObjectName(QStringLiteral("配置管理_分组框"));
  auto* row = new QHBoxLayout(this);
  load_ = Named<QPushButton>("导入配置_按钮", "导入配置", this);
  saveAs_ = Named<QPushButton>("配置另存_按钮", "配置另存", this);
  save_ = Named<QPushButton>("保存配置_按钮", "保存配置", this);
  for (QPushButton* b : {load_, saveAs_, save_}) row->addWidget(b);
}

void ConfigButtons::ConnectTo(ConfigUi& config) {
  ConfigUi* c = &config;
  connect(load_, &QPushButton::clicked, c, [c] { c->OpenManager(ConfigManagerMode::k导入配置); });
  connect(saveAs_, &QPushButton::clicked, c,
          [c] { c->OpenManager(ConfigManagerMode::k保存配置); });
  connect(save_, &QPushButton::clicked, c, [c] { c->SaveButton(); });
}

}  // namespace orvanta::ui

#include "config/ui/ConfigUi.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <utility>

#include "shell/AppState.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "shell/NamedWidgets.h"
#include "shell/PostToUi.h"
#include "config/LibraryValues.h"
#include "config/TitleListValue.h"
#include "config/ui/ConfigManagerWindow.h"
#include "config/ui/WindowValuesUi.h"

namespace orvanta::ui {
namespace {

const QString kObjectName = QStringLiteral("ConfigUi");

QString ConfigStatusText(const std::string& name) {
  return name.empty() ? QStringLiteral("当前配置：* 未保存")
                      : QStringLiteral("当前配置：") + QString::fromStdString(name);
}

void SetTitleCountCaption(MainWindow& window, const QString& caption) {
  if (auto* label = window.findChild<QWidget*>(QStringLiteral("列表总条数_标签")))
    label->setProperty("text", caption);
}

void SetImportButtonVisible(MainWindow& window, bool visible) {
  if (auto* button = window.findChild<QWidget*>(QStringLiteral("导入标题_按钮")))
    button->setVisible(visible);
}

}  // namespace

ConfigUi::ConfigUi(MainWindow& window, AppState& state)
    : QObject(&window), window_(window), state_(state), changes_(state.titleList) {
  setObjectName(kObjectName);
}

ConfigUi::~ConfigUi() {
  titleLoader_.request_stop();
  if (titleLoader_.joinable()) titleLoader_.join();
  // A save is never cut short: the program waits until it has written, but no longer for
  // publications, whose workers are gone with the window.
  saver_.request_stop();
  if (saver_.joinable()) saver_.join();
  if (state_.seams.SaveCurrentConfiguration) state_.seams.SaveCurrentConfiguration = nullptr;
}

ConfigUi* ConfigUi::Of(const MainWindow& window) {
  return window.findChild<ConfigUi*>(kObjectName, Qt::FindDirectChildrenOnly);
}

ConfigUi* ConfigUi::Install(MainWindow& window, AppState& state) {
  if (ConfigUi* existing = Of(window)) return existing;
  auto* ui = new ConfigUi(window, state);
  QPointer<ConfigUi> guarded(ui);
  // A load still running: the close waits for the whole list before it asks anything.
  window.SetCloseWaitHook([guarded](std::function<void()> retry) {
    return guarded && guarded->CloseAfterLoad(std::move(retry));
  });
  // "是" to "是否保存配置信息？": the closing save; the window stays until it has written.
  window.SetSaveOnCloseHook([guarded] { return guarded && guarded->StartSave(true); });
  // Closing with no configuration: offer to save it under a name; that save ends the program.
  window.SetCloseWithoutConfigHook(
      [guarded] { return guarded && guarded->OpenManager(ConfigManagerMode::k保存配置, true); });
  state.seams.SaveCurrentConfiguration = [guarded](std::function<void(bool)> done) {
    if (!guarded || !guarded->StartSave(false, done)) {
      if (done) done(false);
    }
  };
  return ui;
}

bool ConfigUi::TitleLoadRunning() const {
  std::lock_guard lock(mutex_);
  return titleLoadRunning_;
}

std::string ConfigUi::TitleFieldName() const {
  std::lock_guard lock(mutex_);
  return titleFieldName_;
}

void ConfigUi::StopRunFor(const char* statusText) {
  if (state_.seams.StopRun) state_.seams.StopRun(statusText);
}

void ConfigUi::WaitForPublications(std::stop_token stop) {
  (void)state_.publicationsInFlight.WaitIdle(MainWindow::kPublicationWaitLimit, stop);
}

bool ConfigUi::CloseAfterLoad(std::function<void()> retry) {
  if (!TitleLoadRunning()) return false;
  closeAfterLoad_ = std::move(retry);
  window_.ShowStatus(QStringLiteral("正在加载配置信息，加载完毕后将关闭程序..."));
  return true;
}

// ---- load ----

void ConfigUi::LoadConfiguration(std::optional<int> id) {
  // A load replaces every list: no publishing run may keep working on the old ones.
  StopRunFor("稍等,正在加载配置信息...");
  window_.LockMainWindow(false);
  window_.ShowStatus(QStringLiteral("稍等,正在加载配置信息..."));
  ConfigStore* store = state_.configStore.get();
  int configId = id ? *id : (store ? store->CurrentConfigId() : 0);
  std::string name;
  if (store && configId > 0) {
    auto rows = store->ListConfigs(configId);
    if (!rows.empty()) name = rows.front().配置名称;
  }
  // Everything the GUI thread needs from the database is read before the title worker starts:
  // its read of a long list holds the store's lock, and the GUI thread must not wait on it.
  ComponentTexts texts = ReadComponentTexts(name);
  StartTitleLoad(name, configId);
  ApplyComponents(texts);
  state_.SetCurrentConfigName(name);
  window_.SetConfigStatus(ConfigStatusText(name));
  // The title list is still arriving here; "加载完毕" comes when it has (a long list would
  // otherwise read as loaded while it is not).
  if (state_.load.ConfigLoadFinished.load() && !TitleLoadRunning())
    window_.ShowStatus(QStringLiteral("配置信息加载完毕！"));
}

bool ConfigUi::HasUnsavedChanges() {
  return changes_.HasChanges(SettingsDigest(GatherSaveSources()));
}

bool ConfigUi::SwitchTo(int id, QWidget* asker) {
  ConfigStore* store = state_.configStore.get();
  if (id <= 0 || !store) return false;
  // Without a current configuration there is nothing to save into (the save-as dialog is the
  // way to keep such a state), and without changes nothing is lost.
  if (state_.CurrentConfigName().empty() || !HasUnsavedChanges()) {
    LoadConfiguration(id);
    return true;
  }
  const QString title = QStringLiteral("提示：");
  if (id == store->CurrentConfigId()) {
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
    ShowMessage(&self->window_, QStringLiteral("提示："),
                QStringLiteral("保存配置失败，没有载入所选配置。当前配置和修改都还在，"
                               "可以重试保存，或选择“否”不保存直接载入。"));
  });
  if (!started) ShowMessage(asker, title, QStringLiteral("现在无法保存配置，没有载入所选配置。"));
  return started;
}

ConfigUi::ComponentTexts ConfigUi::ReadComponentTexts(const std::string& name) {
  ConfigStore* store = state_.configStore.get();
  ComponentTexts texts;
  for (size_t i = 0; i < kGuiComponents.size(); ++i)
    texts[i] = store ? store->EffectiveValue(name, kGuiComponents[i]) : std::string();
  return texts;
}

void ConfigUi::ApplyComponents(const ComponentTexts& texts) {
  // In the load's order; kGuiComponents lists them so. The radio buttons and the picture page
  // follow their libraries' replace-all through their observers.
  state_.publishTypes.ReplaceAll(ReadPublishTypesValue(texts[0]));
  ApplyContentValue(window_, ReadContentValue(texts[1]));
  ApplyIntervalValue(window_, ReadIntervalValue(texts[2]));
  ImageLibraryValue images = ReadImageLibraryValue(texts[3]);
  (void)state_.imageLibrary.Replace(std::move(images.settings), std::move(images.groups));
  ApplySourcesValue(window_, state_, ReadSourcesValue(texts[4]));
  // Read strictly: a value that is not well-formed sets none of its controls.
  if (auto controls = ReadInputControlsValue(texts[5])) ApplyInputControls(window_, *controls);
  ApplyGeneratorValue(window_, ReadGeneratorValue(texts[6]));
  ApplyLabelsValue(window_, state_, ReadLabelsValue(texts[7]));
}

void ConfigUi::StartTitleLoad(const std::string& name, int configId) {
  titleLoader_.request_stop();
  if (titleLoader_.joinable()) titleLoader_.join();
  {
    std::lock_guard lock(mutex_);
    titleLoadRunning_ = true;
  }
  SetImportButtonVisible(window_, false);
  // The worker reaches the window only through posts bound to this object: they are dropped
  // once it is gone, and its destructor stops and joins the worker first.
  titleLoader_ = std::jthread([this, name, configId](std::stop_token stop) {
    // The mark is a database write (a disk sync): it belongs on the worker, not the GUI thread,
    // and is skipped when the configuration is already the current one (every start-up).
    if (state_.configStore && state_.configStore->CurrentConfigId() != configId)
      (void)state_.configStore->MarkCurrentConfig(configId);
    auto status = [this](const QString& text) {
      PostToUi(this, [this, text] { window_.ShowStatus(text); });
    };
    std::string text;
    if (state_.configStore) text = state_.configStore->EffectiveValue(name, "标题列表框");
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
        SetTitleCountCaption(window_, QStringLiteral("正在载入第：%1 条").arg(qulonglong(loaded)));
      });
    };
    std::string fieldName =
        LoadTitleListValue(std::move(text), state_.titleList, state_.load, options, stop);
    if (stop.stop_requested()) return;
    size_t rows = state_.titleList.RowCount();
    {
      std::lock_guard lock(mutex_);
      titleFieldName_ = fieldName;
      titleLoadRunning_ = false;
    }
    state_.load.ConfigLoadFinished = true;
    PostToUi(this, [this, rows] {
      SetTitleCountCaption(window_, QStringLiteral("共：%1 条").arg(qulonglong(rows)));
      SetImportButtonVisible(window_, true);
      window_.UnlockMainWindow();
      window_.ShowStatus(QStringLiteral("配置信息加载完毕！"));
      // What was just loaded is what the configuration stores.
      (void)changes_.TakeTitleChanges();
      changes_.SetStoredDigest(SettingsDigest(GatherSaveSources()));
      emit titleLoadFinished();
      if (auto retry = std::exchange(closeAfterLoad_, nullptr)) retry();
    });
  });
}

// ---- save ----

SaveSources ConfigUi::GatherSaveSources() {
  SaveSources s;
  s.titles = &state_.titleList;
  s.content = &state_.content;
  s.images = &state_.imageLibrary;
  s.publishTypes = &state_.publishTypes;
  s.window = GatherWindowValues(window_);
  s.titleFieldName = TitleFieldName();
  s.accountCredentials = state_.market.login.AccountCredentials();
  s.currentConfigName = state_.CurrentConfigName();
  return s;
}

bool ConfigUi::StartSave(bool closing, std::function<void(bool)> done) {
  std::string name = state_.CurrentConfigName();
  if (name.empty() || state_.SaveInProgress.load() || !state_.configStore) return false;
  StopRunFor(closing ? "准备关闭系统！" : "保存配置中...");
  state_.SaveInProgress = true;
  window_.LockMainWindow(true);
  window_.ShowStatus(QStringLiteral("稍等,正在保存配置..."));
  SaveSources sources = GatherSaveSources();
  const uint64_t digest = SettingsDigest(sources);
  if (saver_.joinable()) saver_.join();
  saver_ = std::jthread([this, closing, name, digest, sources = std::move(sources),
                         done = std::move(done)](std::stop_token stop) {
    WaitForPublications(stop);
    // Rows written from here on (a late answer) belong to the next save.
    const bool titleChanges = changes_.TakeTitleChanges();
    bool ok = SaveConfigurationValues(*state_.configStore, name, sources);
    if (!ok) changes_.RestoreTitleChanges(titleChanges);
    state_.SaveInProgress = false;
    PostToUi(this, [this, closing, ok, digest, done] {
      if (ok) changes_.SetStoredDigest(digest);
      window_.ShowStatus(ok ? QStringLiteral("保存配置成功！") : QStringLiteral("保存配置失败！"));
      window_.SetSavingLabelText(QStringLiteral("保存配置完毕！"));
      // A closing save that failed keeps the program open: ending it would lose the changes.
      if (!(closing && ok)) window_.UnlockMainWindow();
      emit saveFinished(ok);
      if (done) done(ok);
      if (closing && ok) (void)window_.EndProgram();
    });
  });
  window_.StartSavingAnimation();
  return true;
}

bool ConfigUi::StartSaveAs(const std::string& name, bool closing) {
  if (name.empty() || state_.SaveInProgress.load() || !state_.configStore) return false;
  StopRunFor("保存配置中...");
  state_.SaveInProgress = true;
  window_.LockMainWindow(true);
  window_.ShowStatus(QStringLiteral("稍等,正在保存配置..."));
  SaveSources sources = GatherSaveSources();
  const uint64_t digest = SettingsDigest(sources);
  if (saver_.joinable()) saver_.join();
  saver_ = std::jthread([this, name, closing, digest, from = sources.currentConfigName,
                         sources = std::move(sources)](std::stop_token stop) {
    WaitForPublications(stop);
    const bool titleChanges = changes_.TakeTitleChanges();
    InsertConfigResult result = SaveConfigurationValuesAs(*state_.configStore, name, sources);
    if (result.ok) state_.SetCurrentConfigName(name);
    bool ok = result.ok;
    if (!ok) changes_.RestoreTitleChanges(titleChanges);
    state_.SaveInProgress = false;
    PostToUi(this, [this, name, from, ok, closing, digest] {
      if (ok) {
        changes_.SetStoredDigest(digest);
        window_.SetConfigStatus(ConfigStatusText(name));
        window_.ShowStatus(QStringLiteral("保存配置成功！"));
        emit savedAs(QString::fromStdString(from), QString::fromStdString(name));
      } else {
        window_.ShowStatus(QStringLiteral("保存配置失败，配置名可能重复！"));
      }
      window_.SetSavingLabelText(QStringLiteral("保存配置完毕！"));
      // A save-as at closing that failed keeps the program open with its message.
      if (!(closing && ok)) window_.UnlockMainWindow();
      emit saveFinished(ok);
      if (closing && ok) (void)window_.EndProgram();
    });
  });
  window_.StartSavingAnimation();
  return true;
}

void ConfigUi::SaveButton() {
  if (state_.CurrentConfigName().empty()) {
    OpenManager(ConfigManagerMode::k保存配置);
    return;
  }
  (void)StartSave(false);
}

bool ConfigUi::OpenManager(ConfigManagerMode mode, bool closing) {
  ConfigManagerWindow manager(*this, mode, &window_);
  manager.SetClosingProgram(closing);
  manager.exec();
  return manager.SaveStarted();
}

QGroupBox* BuildConfigButtons(MainWindow& window, AppState& state, QWidget* parent) {
  ConfigUi* config = ConfigUi::Install(window, state);
  auto* group = Named<QGroupBox>("配置管理_分组框", "配置管理：", parent);
  auto* row = new QHBoxLayout(group);
  auto* load = Named<QPushButton>("导入配置_按钮", "导入配置", group);
  auto* saveAs = Named<QPushButton>("配置另存_按钮", "配置另存", group);
  auto* save = Named<QPushButton>("保存配置_按钮", "保存配置", group);
  for (QPushButton* b : {load, saveAs, save}) row->addWidget(b);
  QObject::connect(load, &QPushButton::clicked, config,
                   [config] { config->OpenManager(ConfigManagerMode::k导入配置); });
  QObject::connect(saveAs, &QPushButton::clicked, config,
                   [config] { config->OpenManager(ConfigManagerMode::k保存配置); });
  QObject::connect(save, &QPushButton::clicked, config, [config] { config->SaveButton(); });
  return group;
}

}  // namespace orvanta::ui

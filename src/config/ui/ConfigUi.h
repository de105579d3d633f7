// The configuration store's window side: loading a configuration into the main window, saving
// the main window into the current or a new configuration, the three configuration buttons of
// the publishing page, the configuration manager, and the close rules that save.
//
// One ConfigUi lives as a child of the main window (Install creates it once). It sets
// AppState::seams.SaveCurrentConfiguration and the main window's close hooks.
//
// Loads: every component but the title list is read and applied on the GUI thread; the title
// list is read and appended in batches on a worker, whose end unlocks the main window. Saves:
// the widget-only values are gathered on the GUI thread, then the value texts are built and
// written on a worker while `SaveInProgress` is set and the saving label animates.
//
// Switching: loading another configuration over changes the current one has not stored asks
// whether to save them first; loading the current one again brings back what it stored.
//
// Closing: a close during a load waits for the whole list (a half-loaded list, or the previous
// configuration's rows, must never be saved over the configuration) and then asks as usual; a
// closing save or save-as ends the program only when it has written.
//
// GUI thread only. The workers touch no widget: they post to the GUI thread. Destroying the
// ConfigUi stops a running title load and waits for a running save to finish writing.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "config/ConfigSave.h"
#include "config/UnsavedChanges.h"

class QGroupBox;
class QWidget;

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class MainWindow;

// How the configuration manager opens: "导入配置" (load, delete) or "保存配置" (save as).
enum class ConfigManagerMode { k导入配置, k保存配置 };

class ConfigUi : public QObject {
  Q_OBJECT
 public:
  // The window's ConfigUi, created (and wired) on first use.
  static ConfigUi* Install(MainWindow& window, AppState& state);
  [[nodiscard]] static ConfigUi* Of(const MainWindow& window);
  ~ConfigUi() override;

  // `LoadConfiguration`: the configuration with `id`, or the one marked current.
  void LoadConfiguration(std::optional<int> id = std::nullopt);
  // `SaveConfiguration`: starts a save of the current configuration. False (nothing started)
  // when there is no current configuration or a save is running. With `closing`, a successful
  // save ends the program. `done(ok)` runs on the GUI thread when the save has finished.
  bool StartSave(bool closing, std::function<void(bool ok)> done = {});
  // `SaveConfigurationAs`: starts a save under a new name that becomes current. With
  // `closing`, a successful save ends the program; a failed one leaves it running.
  bool StartSaveAs(const std::string& name, bool closing = false);
  // `保存配置_按钮`: saves, or opens the manager in save-as mode without a current configuration.
  void SaveButton();
  // Opens `ConfigManagerWindow` modally; true when a save-as was started from it. With
  // `closing` (the main window's close opened it) that save ends the program when it succeeds.
  bool OpenManager(ConfigManagerMode mode, bool closing = false);

  // Loads the configuration `id` chosen in the manager (`asker` parents the questions). With
  // changes the current configuration has not stored, asks first: to save them before another
  // configuration loads (是: save, then load once the save has written; 否: load; 取消: nothing),
  // or, for the current configuration itself, whether to drop them. False when nothing was
  // started (the manager then stays open).
  bool SwitchTo(int id, QWidget* asker);
  // Something changed since the current configuration was loaded or saved (GUI thread: reads
  // the window's inputs).
  [[nodiscard]] bool HasUnsavedChanges();

  [[nodiscard]] bool TitleLoadRunning() const;
  [[nodiscard]] std::string TitleFieldName() const;
  [[nodiscard]] MainWindow& Window() const { return window_; }
  [[nodiscard]] AppState& State() const { return state_; }

 signals:
  // A title-list load has finished (after the main window was unlocked).
  void titleLoadFinished();
  // A save has finished writing.
  void saveFinished(bool ok);
  // A save under a new name succeeded; `to` is now the current configuration.
  void savedAs(const QString& from, const QString& to);

 private:
  ConfigUi(MainWindow& window, AppState& state);
  // Also moves the current mark to `configId` (0 clears it), before the titles are read.
  void StartTitleLoad(const std::string& name, int configId);
  void StopRunFor(const char* statusText);
  // The main window's close while a title list loads: `retry` runs when the load has finished.
  bool CloseAfterLoad(std::function<void()> retry);
  // On a worker: until the publications of a stopped run have written their rows' statuses.
  void WaitForPublications(std::stop_token stop = {});
  [[nodiscard]] SaveSources GatherSaveSources();
  // The components loaded on the GUI thread, in the load's order.
  static constexpr std::array<const char*, 8> kGuiComponents = {
      "发布单选框组",   "内容编辑框",     "发布间隔编辑框组", "图片设置选项卡",
      "段落设置选项卡", "参数设置选项卡", "标题设置选项卡",   "附加标签"};
  using ComponentTexts = std::array<std::string, kGuiComponents.size()>;
  [[nodiscard]] ComponentTexts ReadComponentTexts(const std::string& name);
  void ApplyComponents(const ComponentTexts& texts);

  MainWindow& window_;
  AppState& state_;
  UnsavedChanges changes_;
  mutable std::mutex mutex_;
  std::string titleFieldName_;            // GUARDED_BY(mutex_)
  bool titleLoadRunning_ = false;         // GUARDED_BY(mutex_)
  std::function<void()> closeAfterLoad_;  // GUI thread
  std::jthread titleLoader_;
  std::jthread saver_;
};

// `配置管理_分组框` with `导入配置_按钮`, `配置另存_按钮` and `保存配置_按钮`, wired to the
// window's ConfigUi (installed here).
QGroupBox* BuildConfigButtons(MainWindow& window, AppState& state, QWidget* parent);

}  // namespace orvanta::ui

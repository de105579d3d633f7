// The configuration store's window side: loading a configuration into the main window, saving
// the main window into the current or a new configuration, the three configuration buttons of
// the publishing page, the configuration manager, and the close rules that save.
//
// One ConfigUi lives as a child of the main window, built where the pages are wired; the wiring
// hands it the controls whose state it stores, connects its title-list signals to the title
// list, and hooks it into the main window's close rules.
//
// Loads: everything is read on a worker (another writer may hold dat.db for seconds); the
// components but the title list are applied on the GUI thread as soon as they are read, while
// the title list is read and appended in batches on the worker, whose end unlocks the main
// window. A load
// asked for while another one's worker runs stops that worker and starts once it has ended, so
// two loads never write the list at once and the GUI thread never waits for one. Saves: the
// widget-only values are gathered on the GUI thread, then the value texts are built and written
// on a worker while `SaveInProgress` is set and the saving label animates; the save's end comes
// back as the worker's completion.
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

#include <QGroupBox>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "config/ConfigExtras.h"
#include "config/ConfigSave.h"
#include "config/ConfigWorkspace.h"
#include "config/UnsavedChanges.h"
#include "config/ui/WindowValuesUi.h"
#include "shell/WorkerThreads.h"

class QPushButton;
class QWidget;

namespace orvanta::ui {

class Shell;

// How the configuration manager opens: "导入配置" (load, delete) or "保存配置" (save as).
enum class ConfigManagerMode { k导入配置, k保存配置 };

class ConfigUi : public QObject {
  Q_OBJECT
 public:
  // `workspace`: the models loaded and saved; `controls`: every member set.
  ConfigUi(Shell& shell, ConfigWorkspace workspace, WindowControls controls);
  ~ConfigUi() override;

  // `LoadConfiguration`: the configuration with `id`, or the one marked current.
  void LoadConfiguration(std::optional<int> id = std::nullopt);
  // `SaveConfiguration`: starts a save of the current configuration. False (nothing started)
  // when there is no current configuration or a save is running. With `closing`, a successful
  // save ends the program. `done(ok)` runs on the GUI thread when the save has finished.
  // A database opened read-only (made by a newer program) refuses with a message; the result is
  // then `closing`, so a close waits instead of ending with the changes unsaved.
  bool StartSave(bool closing, std::function<void(bool ok)> done = {});
  // `SaveConfigurationAs`: starts a save under a new name that becomes current. With
  // `closing`, a successful save ends the program; a failed one leaves it running. Refused like
  // StartSave on a read-only database.
  bool StartSaveAs(const std::string& name, bool closing = false);
  // `保存配置_按钮`: saves, or opens the manager in save-as mode without a current configuration.
  void SaveButton();
  // Opens `ConfigManagerWindow` modally; true when a save-as was started from it. With
  // `closing` (the main window's close opened it) that save ends the program when it succeeds.
  bool OpenManager(ConfigManagerMode mode, bool closing = false);

  // Runs `work` on a worker of the configuration side (the manager's list and deletes, which
  // may wait while another writer holds dat.db); `done` then runs on the GUI thread, dropped
  // when this object has gone first.
  void RunStoreWork(std::function<void()> work, std::function<void()> done);

  // Loads the configuration `id` chosen in the manager (`asker` parents the questions). With
  // changes the current configuration has not stored, asks first: to save them before another
  // configuration loads (是: save, then load once the save has written; 否: load; 取消: nothing),
  // or, for the current configuration itself, whether to drop them. False when nothing was
  // started (the manager then stays open).
  // `name`: the chosen configuration's; the one the window holds has the current name.
  bool SwitchTo(int id, const std::string& name, QWidget* asker);
  // Something changed since the current configuration was loaded or saved (GUI thread: reads
  // the window's inputs).
  [[nodiscard]] bool HasUnsavedChanges();
  // The main window's close while a title list loads: true when the close must wait; `retry`
  // runs once the load has finished.
  bool CloseAfterLoad(std::function<void()> retry);

  [[nodiscard]] bool TitleLoadRunning() const;
  // GUI thread. The first load has run and no load is writing or still to report: the window
  // shows the loaded configuration and is unlocked. (TitleLoadRunning turns false on the worker,
  // a moment before the window hears of it.)
  [[nodiscard]] bool LoadSettled() const;
  [[nodiscard]] std::string TitleFieldName() const;
  // Null without a database.
  [[nodiscard]] ConfigStore* Store() const { return ws_.store; }

 signals:
  // A title-list load has finished (after the main window was unlocked).
  void titleLoadFinished();
  // A save has finished writing.
  void saveFinished(bool ok);
  // A save under a new name succeeded; `to` is now the current configuration.
  void savedAs(const QString& from, const QString& to);
  // A save, load or switch is about to touch the lists: an active publishing run must end now,
  // with `statusText` (the page wiring connects it to the run, directly).
  void runStopWanted(const QString& statusText);
  // A save started by the close (or a save-as at closing) has written: the program may end.
  void closingSaveWritten();
  // The title list's count label during and after a load.
  void titleCountCaptionChanged(const QString& caption);
  // `导入标题_按钮` is hidden while a load writes the list.
  void titleImportAvailable(bool available);

 private:
  // What a load reads before the title list: which configuration, its components and extras.
  struct LoadedConfiguration;
  // Starts the loader for the configuration `id` (the current one when unset).
  void StartLoad(std::optional<int> id);
  // REQUIRES: no loader running. The loader reads the configuration, has it applied on the GUI
  // thread, moves the current mark to it (0 clears it), then reads and appends the titles.
  void RunLoad(std::optional<int> id, uint64_t load);
  // On the loader.
  [[nodiscard]] LoadedConfiguration ReadConfiguration(std::optional<int> id);
  void ApplyConfiguration(const LoadedConfiguration& read);
  [[nodiscard]] bool NewestLoad(uint64_t load) const;
  // Runs `write` on the saver once the publications in flight have ended; `finished(ok)` runs on
  // the GUI thread with its result (false, at once, when no thread could start).
  void StartSaveWorker(std::function<bool(std::stop_token)> write,
                       std::function<void(bool ok)> finished);
  void StopRunFor(const char* statusText);
  // On a worker: until the publications of a stopped run have written their rows' statuses.
  void WaitForPublications(std::stop_token stop = {});
  [[nodiscard]] SaveSources GatherSaveSources();
  // The components applied on the GUI thread, in the load's order.
  static constexpr std::array<const char*, 8> kGuiComponents = {
      "发布单选框组",   "内容编辑框",     "发布间隔编辑框组", "图片设置选项卡",
      "段落设置选项卡", "参数设置选项卡", "标题设置选项卡",   "附加标签"};
  using ComponentTexts = std::array<std::string, kGuiComponents.size()>;
  struct LoadedConfiguration {
    int configId = 0;
    std::string name;
    ComponentTexts texts;
    ExtraValues extras;
    std::optional<DbError> problem;  // the first read that failed
  };
  [[nodiscard]] DbResult<ComponentTexts> ReadComponentTexts(const std::string& name);
  // The status line's "当前配置：" text for `name` ("" = none).
  [[nodiscard]] static QString ConfigStatusText(const std::string& name);
  void ApplyComponents(const ComponentTexts& texts);

  Shell& shell_;
  const ConfigWorkspace ws_;
  const WindowControls controls_;
  UnsavedChanges changes_;
  mutable std::mutex mutex_;
  std::string titleFieldName_;            // GUARDED_BY(mutex_)
  bool titleLoadRunning_ = false;         // GUARDED_BY(mutex_)
  uint64_t loadNumber_ = 0;               // GUARDED_BY(mutex_): the newest load asked for
  std::function<void()> closeAfterLoad_;  // GUI thread
  QString loadProblem_;                   // GUI thread: why the last load read nothing
  bool loaderBusy_ = false;               // GUI thread: a title worker has not ended yet
  std::function<void()> nextLoad_;        // GUI thread: starts once the running worker has ended
  // Last: stopped and joined before the members above go away.
  WorkerThreads saver_;
  WorkerThreads loader_;
  WorkerThreads storeWork_;
};

// `配置管理_分组框` with `导入配置_按钮`, `配置另存_按钮` and `保存配置_按钮`. The group is placed
// with the publishing page; its buttons act once ConnectTo has handed it the window's ConfigUi,
// which can only be built after every page it stores.
class ConfigButtons final : public QGroupBox {
  Q_OBJECT
 public:
  explicit ConfigButtons(QWidget* parent = nullptr);
  void ConnectTo(ConfigUi& config);

 private:
  QPushButton* load_ = nullptr;
  QPushButton* saveAs_ = nullptr;
  QPushButton* save_ = nullptr;
};

}  // namespace orvanta::ui

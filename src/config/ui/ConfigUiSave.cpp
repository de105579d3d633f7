// ConfigUi's saves: the widget-only values gathered on the GUI thread, the value texts built and
// written on the saver.
#include "config/ui/ConfigUi.h"

#include <memory>
#include <system_error>
#include <utility>

#include "shell/Dialogs.h"
#include "shell/Shell.h"
#include "config/ConfigStore.h"
#include "config/CurrentConfigName.h"
#include "market/LoginState.h"

namespace orvanta::ui {
namespace {

// A file of a newer program is read-only for the run: a save says so instead of failing later.
bool RefusedByReadOnlyFile(Shell& shell, ConfigStore* store) {
  const std::string refusal = store ? store->WriteRefusal() : std::string();
  if (refusal.empty()) return false;
  ShowMessage(&shell.Frame(), QStringLiteral("提示："), QString::fromStdString(refusal));
  return true;
}

}  // namespace

SaveSources ConfigUi::GatherSaveSources() {
  SaveSources s;
  s.titles = &ws_.titles;
  s.content = &ws_.content;
  s.images = &ws_.images;
  s.publishTypes = &ws_.publishTypes;
  s.window = GatherWindowValues(controls_);
  s.extras = ToMap(GatherExtras(controls_.extras));
  s.titleFieldName = TitleFieldName();
  s.accountCredentials = ws_.login.AccountCredentials();
  s.currentConfigName = ws_.currentName.Get();
  return s;
}

bool ConfigUi::StartSave(bool closing, std::function<void(bool)> done) {
  std::string name = ws_.currentName.Get();
  if (name.empty() || ws_.saveInProgress.load() || !ws_.store) return false;
  if (RefusedByReadOnlyFile(shell_, ws_.store)) return closing;
  StopRunFor(closing ? "准备关闭系统！" : "保存配置中...");
  ws_.saveInProgress = true;
  shell_.LockMainWindow(true);
  shell_.ShowStatus(QStringLiteral("稍等,正在保存配置..."));
  SaveSources sources = GatherSaveSources();
  const uint64_t digest = SettingsDigest(sources);
  StartSaveWorker(
      [this, name, sources = std::move(sources)](std::stop_token) {
        return SaveConfigurationValues(*ws_.store, name, sources).IsOk();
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
  if (name.empty() || ws_.saveInProgress.load() || !ws_.store) return false;
  if (RefusedByReadOnlyFile(shell_, ws_.store)) return closing;
  StopRunFor("保存配置中...");
  ws_.saveInProgress = true;
  shell_.LockMainWindow(true);
  shell_.ShowStatus(QStringLiteral("稍等,正在保存配置..."));
  SaveSources sources = GatherSaveSources();
  const uint64_t digest = SettingsDigest(sources);
  const std::string from = sources.currentConfigName;
  StartSaveWorker(
      [this, name, sources = std::move(sources)](std::stop_token) {
        const bool ok = SaveConfigurationValuesAs(*ws_.store, name, sources).HasValue();
        if (ok) ws_.currentName.Set(name);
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
    ws_.saveInProgress = false;
  };
  try {
    saver_.Start(std::move(work), this, [ok, finished] { finished(*ok); });
  } catch (const std::system_error&) {
    // Without a thread nothing was written: the save ends as a failed one.
    ws_.saveInProgress = false;
    finished(false);
    return;
  }
  shell_.StartSavingAnimation();
}

void ConfigUi::SaveButton() {
  if (ws_.currentName.Get().empty()) {
    OpenManager(ConfigManagerMode::k保存配置);
    return;
  }
  (void)StartSave(false);
}

}  // namespace orvanta::ui

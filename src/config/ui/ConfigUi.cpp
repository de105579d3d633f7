#include "config/ui/ConfigUi.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <system_error>
#include <utility>

#include "shell/Dialogs.h"
#include "shell/NamedWidgets.h"
#include "shell/Shell.h"
#include "config/ConfigStore.h"
#include "config/CurrentConfigName.h"
#include "config/LoadProgress.h"
#include "config/ui/ConfigManagerWindow.h"
#include "publish/PublicationsInFlight.h"

namespace orvanta::ui {
QString ConfigUi::ConfigStatusText(const std::string& name) {
  return name.empty() ? QStringLiteral("当前配置：* 未保存")
                      : QStringLiteral("当前配置：") + QString::fromStdString(name);
}

ConfigUi::ConfigUi(Shell& shell, ConfigWorkspace workspace, WindowControls controls)
    : QObject(&shell.Frame()),
      shell_(shell),
      ws_(workspace),
      controls_(std::move(controls)),
      changes_(workspace.titles) {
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
  return ws_.load.ConfigLoadFinished.load() && !loaderBusy_ && !TitleLoadRunning();
}

std::string ConfigUi::TitleFieldName() const {
  std::lock_guard lock(mutex_);
  return titleFieldName_;
}

void ConfigUi::StopRunFor(const char* statusText) {
  emit runStopWanted(QString::fromUtf8(statusText));
}

void ConfigUi::WaitForPublications(std::stop_token stop) {
  (void)ws_.publicationsInFlight.WaitIdle(Shell::kPublicationWaitLimit, stop);
}

bool ConfigUi::CloseAfterLoad(std::function<void()> retry) {
  if (!TitleLoadRunning()) return false;
  closeAfterLoad_ = std::move(retry);
  shell_.ShowStatus(QStringLiteral("正在加载配置信息，加载完毕后将关闭程序..."));
  return true;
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
  ConfigStore* store = ws_.store;
  if (id <= 0 || !store) return false;
  // Without a current configuration there is nothing to save into (the save-as dialog is the
  // way to keep such a state), and without changes nothing is lost.
  if (ws_.currentName.Get().empty() || !HasUnsavedChanges()) {
    LoadConfiguration(id);
    return true;
  }
  const QString title = QStringLiteral("提示：");
  if (name == ws_.currentName.Get()) {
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

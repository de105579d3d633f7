// The window "设置": the hosts and addresses the program talks to, as a seller changes them
// without editing `endpoints.ini` by hand. The tab "常规" holds the portal's host and domain, the
// search engine's ping and search hosts and the update address; "高级" holds the marketplace's
// hosts, which a seller rarely needs to touch.
//
// Each field is checked as it is typed (platform/HostName's rules after ReadEndpointInput's
// conversion) and its reason stands beside it; 保存 stays disabled while a field is refused. A
// field the command line holds shows that value, read-only, marked "命令行已指定". Settings
// that the program copies at start are marked "重启后生效" beside their field; the others
// (EndpointSettings.h) take effect as soon as they are saved.
//
// Saving writes the file off the GUI thread (EndpointsFile.h: values edited in place, file
// replaced atomically). A failed save says why and keeps the window open with what was typed.
// In demo mode the window edits the demo's own file.
//
// Object names: `设置_窗口`, `设置_选择夹`, each field `<label>_编辑框` with its note
// `<label>_提示` and, when it needs a restart, `<label>_生效提示` (labels as EndpointLabel gives
// them), `保存设置_按钮`, `取消设置_按钮`, `设置文件_标签`.
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "shell/WorkerThreads.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orvanta {
class EndpointSettings;
}

namespace orvanta::ui {

class NotifySettingsPages;
class NotifySettingsStore;
class RunNotifier;

class SettingsWindow : public QDialog {
  Q_OBJECT
 public:
  // `settings` (which must outlive the window) are shown and recorded on a save; the file lies
  // in `programDirectory` unless the settings came from another one; `demoMode` says so in the
  // title.
  SettingsWindow(EndpointSettings& settings, const std::string& programDirectory, bool demoMode,
                 QWidget* parent = nullptr);

  // The file the window reads and writes.
  [[nodiscard]] const std::string& FilePath() const { return path_; }
  // Writes the fields (the save button's action); GUI thread.
  void Save();
  // Closing waits for a save under way: its end must still reach the running program.
  void reject() override;
  // Adds the tabs 发布 and 通知 (NotifySettingsPages); 保存 writes them too.
  void AddNotifyPages(NotifySettingsStore& store, RunNotifier& notifier);

 signals:
  // The file was written; `message` is the status text for the main window.
  void saved(const QString& message);

 private:
  struct Field {
    std::string name;
    bool emptyAllowed = false;
    QString emptyNote;  // what an empty field means, when it may be empty
    QLineEdit* edit = nullptr;
    QLabel* note = nullptr;
    bool heldByCommandLine = false;
    std::string loaded;  // the value shown when the window opened
  };

  QWidget* BuildPage(const std::vector<std::pair<QString, std::vector<const char*>>>& groups,
                     const QString& intro);
  // Checks one field and shows its note; true when it may be saved.
  bool Check(Field& field);
  void CheckAll();
  [[nodiscard]] std::string SavedValue(const Field& field) const;
  void SaveFinished(const std::string& error,
                    const std::vector<std::pair<std::string, std::string>>& values);

  EndpointSettings& settings_;
  std::string path_;
  std::vector<Field> fields_;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  NotifySettingsPages* notifyPages_ = nullptr;
  bool saving_ = false;
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui

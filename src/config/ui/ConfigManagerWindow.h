// `ConfigManagerWindow`: lists the configurations of the database (name, and "√" on the current
// one, "×" on the others) and, by mode, loads or deletes one ("导入配置：") or saves the main
// window under a new name ("配置另存为："). Loads and saves go through the window's ConfigUi.
//
// Loading asks first when the main window holds changes the current configuration has not
// stored (ConfigUi::SwitchTo); the window stays open when the seller cancels.
//
// The list is read off the GUI thread (another writer may hold dat.db), and so is a delete: the
// dialog keeps answering meanwhile, and its load and delete buttons wait for the list.
//
// The name box shows the grey hint "请输入配置名..." while it is empty and unfocused; focusing
// it empties it (also when a name had been typed).
//
// GUI thread only.
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "config/ui/ConfigUi.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvanta::ui {

class ConfigManagerWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kNameHint = "请输入配置名...";
  // The list's only row while it is being read.
  static constexpr const char* kReadingText = "正在读取配置列表…";

  ConfigManagerWindow(ConfigUi& config, ConfigManagerMode mode, QWidget* parent = nullptr);

  // Opened by the main window's close: a save-as started here ends the program once it has
  // written (and leaves it running when it failed).
  void SetClosingProgram(bool closing) { closing_ = closing; }
  // Whether `保存配置_按钮` started a save under a new name.
  [[nodiscard]] bool SaveStarted() const { return saveStarted_; }

  // The buttons and the double click, callable directly.
  void DeleteSelected();
  void LoadSelected();
  void SaveAs();
  // Refills the list from the database: read on a worker, `listFilled` when it shows. Loading
  // and deleting wait for it.
  void FillList();
  [[nodiscard]] bool ListReady() const { return listReady_; }

 signals:
  void listFilled();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowHint();
  void ShowList(const std::optional<DbResult<std::vector<ConfigRow>>>& rows);

  ConfigUi& config_;
  QTreeWidget* list_ = nullptr;
  QLabel* nameLabel_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* load_ = nullptr;
  bool closing_ = false;
  bool saveStarted_ = false;
  bool listReady_ = false;
};

}  // namespace orvanta::ui

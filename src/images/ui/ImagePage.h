// Page 3 "图片设置" of the main window: the group tree `图片设置_树型框` over the ImageLibrary,
// the group buttons, the single-address box with its hint balloon, the choice mode, the album
// synchronisation and `互联网浏览器1` with the picture page.
//
// The tree: the root (caption = the settings' title, value 0, not renamable) and one child per
// group (value = group id, renamable in place; an empty name is refused). Selecting a group
// shows its pictures; single addresses and album pictures go into it. The group whose check box
// is ticked (one at a time) is the current group, the one offers take their pictures from:
// browsing the tree never changes it. Deleting a group that holds pictures asks first. A
// configuration load only replaces the library: the page follows through the library's observer
// (the tree is rebuilt and the current group ticked and shown).
//
// The album synchronisation runs its requests on a worker; only adding the pictures touches
// the GUI. The destructor cancels a running synchronisation's requests and waits for its worker.
//
// GUI thread only (the library observer only queues work to it).
#pragma once

#include <QWidget>
#include <thread>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvanta {
struct AppState;
class ImageLibrary;
struct AlbumListing;
}  // namespace orvanta

namespace orvanta::ui {

class Browser;
class MainWindow;
class PicturePage;

class ImagePage : public QWidget {
  Q_OBJECT
 public:
  ImagePage(MainWindow& window, AppState& state, Browser& browser, QWidget* parent = nullptr);
  ~ImagePage() override;

  [[nodiscard]] PicturePage& Pictures() const { return *pictures_; }
  [[nodiscard]] QTreeWidget* Tree() const { return tree_; }

  // The buttons, callable directly.
  void AddGroup();
  void DeleteGroup();
  void AddSingleImage();
  void SyncAlbum();

  // Rebuilds the tree from the library and shows its current group (after a load).
  void RebuildTree();

 signals:
  // An album synchronisation has finished (its pictures are in the library).
  void albumSyncFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWidgets(Browser& browser);
  QTreeWidgetItem* AddGroupItem(int id, const QString& name, bool current);
  // Ticks (and sets in bold) the current group's item only.
  void ShowCurrentGroupTicks();
  [[nodiscard]] int SelectedGroup() const;
  void OnCurrentItemChanged(QTreeWidgetItem* current);
  void OnItemChanged(QTreeWidgetItem* item);
  void FinishAlbumSync(int group, int albumNumber, const AlbumListing& listing);
  void ShowAddressHint();

  MainWindow& window_;
  AppState& state_;
  ImageLibrary& library_;
  PicturePage* pictures_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QTreeWidgetItem* root_ = nullptr;
  QLineEdit* address_ = nullptr;
  QCheckBox* sequential_ = nullptr;
  QComboBox* album_ = nullptr;
  QPushButton* sync_ = nullptr;
  QLabel* balloon_ = nullptr;
  bool updatingTree_ = false;
  int observer_ = 0;
  std::jthread syncWorker_;
};

// Builds page 3 into the main window (`互联网浏览器1` comes from the marketplace access).
ImagePage* BuildImagePage(MainWindow& window, AppState& state);

}  // namespace orvanta::ui

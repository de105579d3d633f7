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
// The album synchronisation runs its requests on a worker of the shell's pool; its end comes back
// as a completion callback, and only adding the pictures touches the GUI. The destructor cancels
// a running synchronisation's requests and waits for its worker.
//
// GUI thread only (the library observer only queues work to it).
#pragma once

#include <QWidget>
#include <string>

#include "platform/ObserverList.h"
#include "shell/WorkerThreads.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvanta {
struct Endpoints;
class ImageLibrary;
class SessionCookie;
struct AlbumListing;
struct ImageLibrarySettings;
}  // namespace orvanta

namespace orvanta::ui {

class Browser;
class PicturePage;
class Shell;

class ImagePage : public QWidget {
  Q_OBJECT
 public:
  // `endpoints` and `session`: the marketplace the album synchronisation asks; `programDirectory`
  // holds system/temp/Pic_List.html, the picture page `browser` shows.
  ImagePage(Shell& window, ImageLibrary& library, const Endpoints& endpoints,
            SessionCookie& session, const std::string& programDirectory, Browser& browser,
            QWidget* parent = nullptr);
  ~ImagePage() override;

  [[nodiscard]] PicturePage& Pictures() const { return *pictures_; }
  [[nodiscard]] QTreeWidget* Tree() const { return tree_; }
  // `图片选择方式_选择框` and `组合框2`, which the configuration keeps as extras.
  [[nodiscard]] QCheckBox& SequentialPictures() const { return *sequential_; }
  [[nodiscard]] QComboBox& AlbumNumber() const { return *album_; }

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
  // `changed`: the box the seller moved.
  void StorePictureCounts(QSpinBox* changed);
  void ShowPictureCounts(const ImageLibrarySettings& settings);

  Shell& window_;
  ImageLibrary& library_;
  const Endpoints& endpoints_;
  SessionCookie& session_;
  PicturePage* pictures_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QTreeWidgetItem* root_ = nullptr;
  QLineEdit* address_ = nullptr;
  QCheckBox* sequential_ = nullptr;
  QComboBox* album_ = nullptr;
  QSpinBox* minPictures_ = nullptr;  // `每条信息最少图片数_微调框`: the library's minpic
  QSpinBox* maxPictures_ = nullptr;  // `每条信息最多图片数_微调框`: maxpic, pictures per offer
  QPushButton* sync_ = nullptr;
  QLabel* balloon_ = nullptr;
  bool updatingTree_ = false;
  ObserverHandle observer_;
  WorkerThreads workers_;  // last: stopped and joined before the members above go away
};

// Builds the picture page into `page`; `browser` is `互联网浏览器1` of the marketplace access.
ImagePage* BuildImagePage(Shell& shell, ImageLibrary& library, const Endpoints& endpoints,
                          SessionCookie& session, const std::string& programDirectory,
                          Browser& browser, QWidget& page);

}  // namespace orvanta::ui

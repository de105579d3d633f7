#include "images/ui/ImagePage.h"

#include <QCheckBox>
#include <algorithm>
#include <string>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>
#include <system_error>

#include "shell/Dialogs.h"
#include "shell/Shell.h"
#include "shell/NamedWidgets.h"
#include "shell/PostToUi.h"
#include "images/AlbumSync.h"
#include "images/ImageLibrary.h"
#include "images/PictureAddress.h"
#include "images/ui/PicturePage.h"
#include "market/ui/Browser.h"
#include "platform/Cookies.h"
#include "platform/Endpoints.h"
#include "platform/HttpClient.h"
#include "platform/TextUtil.h"

namespace orvanta::ui {
namespace {

constexpr int kIdRole = Qt::UserRole;
constexpr int kBalloonMs = 6000;
constexpr int kMostPicturesPerOffer = 20;
const char kFullText[] = "图片库已满（最多1000条记录），不能再添加";
const char kExamplePath[] = "/biginfopic/2014-1/18_16_54_24_828.jpg";
const char kGroupTip[] = "打勾的分组用于发布：每条信息从这个分组取图片";

// Gives 0 for no item and for the root, which stores 0; real ids start at 1, so callers can read 0
// as "no group".
int ItemId(const QTreeWidgetItem* item) {
  return item ? item->data(0, kIdRole).toInt() : 0;
}

}  // namespace

ImagePage::ImagePage(Shell& window, ImageLibrary& library, const Endpoints& endpoints,
                     SessionCookie& session, const std::string& programDirectory,
                     Browser& browser, QWidget* parent)
    : QWidget(parent),
      window_(window),
      library_(library),
      endpoints_(endpoints),
      session_(session) {
  setObjectName(QStringLiteral("图片设置页"));
  pictures_ = new PicturePage(browser, library_, this);
  BuildWidgets(browser);
  connect(pictures_, &PicturePage::addressInspected, this, [this](const QString& address) {
    address_->setText(address);
    address_->setCursorPosition(0);  // the start of an address says most
  });
  // A load replaces the library from wherever it runs; the tree follows on the GUI thread.
  observer_ = library_.AddObserver([this](const ImageLibraryChange& change) {
    if (change.kind == ImageLibraryChange::kReplaced ||
        change.kind == ImageLibraryChange::kSettings) {
      PostToUi(this, [this] { RebuildTree(); });
    } else if (change.kind == ImageLibraryChange::kCurrentGroup) {
      PostToUi(this, [this] { ShowCurrentGroupTicks(); });
    }
  });
  RebuildTree();
  const QString page =
      QString::fromStdString(programDirectory) + QStringLiteral("/system/temp/Pic_List.html");
  if (QFileInfo::exists(page)) {
    pictures_->Load(page);
  } else {
    // Said where the pictures would be; the records still work without the page.
    browser.setHtml(
        QStringLiteral("<p style='font:13px sans-serif;color:#b03030'>找不到图片列表页面：") +
        page.toHtmlEscaped() + QStringLiteral("</p>"));
  }
}

ImagePage::~ImagePage() {
  // Comes first because the observer's callback uses this page; the reset waits for a call that is
  // still running on another thread.
  observer_.Reset();
  // A synchronisation waiting on a stalled album page must not hold the closing window.
  workers_.StopAll();
}

void ImagePage::BuildWidgets(Browser& browser) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);

  auto* left = new QVBoxLayout;
  auto* groups = Named<QGroupBox>("图片分组_分组框", "图片分组：", this);
  auto* gl = new QVBoxLayout(groups);
  tree_ = Named<QTreeWidget>("图片设置_树型框", groups);
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  gl->addWidget(tree_, 1);
  auto* groupButtons = new QHBoxLayout;
  auto* add = Named<QPushButton>("添加分组_按钮", "添加分组", groups);
  auto* del = Named<QPushButton>("删除分组_按钮", "删除分组", groups);
  groupButtons->addWidget(add);
  groupButtons->addWidget(del);
  gl->addLayout(groupButtons);
  left->addWidget(groups, 1);

  auto* pictures = Named<QGroupBox>("图片添加_分组框", "添加图片：", this);
  auto* pl = new QVBoxLayout(pictures);
  pl->addWidget(new QLabel(QStringLiteral("图片地址："), pictures));
  address_ = Named<QLineEdit>("图片地址_编辑框", pictures);
  address_->installEventFilter(this);
  pl->addWidget(address_);
  auto* single = Named<QPushButton>("单张添加图片_按钮", "单张添加图片", pictures);
  pl->addWidget(single);
  sequential_ = Named<QCheckBox>("图片选择方式_选择框", "顺序取图片", pictures);
  sequential_->setToolTip(
      QStringLiteral("勾选：图片数不超过每条信息的图片数时按顺序全部使用；否则随机选取"));
  pl->addWidget(sequential_);
  auto* albumRow = new QHBoxLayout;
  albumRow->addWidget(new QLabel(QStringLiteral("相册编号："), pictures));
  album_ = Named<QComboBox>("组合框2", pictures);
  album_->addItems(
      {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
  albumRow->addWidget(album_);
  sync_ = Named<QPushButton>("同步相册_按钮", "同步相册", pictures);
  albumRow->addWidget(sync_);
  pl->addLayout(albumRow);
  // The caption takes a line of its own: beside the two boxes it is cut in the panel's width.
  pl->addWidget(new QLabel(QStringLiteral("每条信息图片数："), pictures));
  auto* countRow = new QHBoxLayout;
  minPictures_ = Named<QSpinBox>("每条信息最少图片数_微调框", pictures);
  maxPictures_ = Named<QSpinBox>("每条信息最多图片数_微调框", pictures);
  countRow->addWidget(minPictures_);
  countRow->addWidget(new QLabel(QStringLiteral("至"), pictures));
  countRow->addWidget(maxPictures_);
  countRow->addStretch(1);
  for (QSpinBox* box : {minPictures_, maxPictures_}) {
    // An offer without a picture is refused by the marketplace, and a long run of pictures only
    // slows every publication down.
    box->setRange(1, kMostPicturesPerOffer);
    connect(box, &QSpinBox::valueChanged, this, [this, box] { StorePictureCounts(box); });
  }
  pl->addLayout(countRow);
  left->addWidget(pictures);

  auto* leftPanel = new QWidget(this);
  leftPanel->setLayout(left);
  leftPanel->setFixedWidth(250);
  row->addWidget(leftPanel);
  browser.setParent(this);
  row->addWidget(&browser, 1);

  // The address hint belongs to the main window (it floats over it).
  balloon_ = new QLabel(&window_.Frame(), Qt::ToolTip | Qt::FramelessWindowHint);
  balloon_->setObjectName(QStringLiteral("气球提示框1"));
  balloon_->setText(QStringLiteral("图片格式范例如：\nhttp://") +
                    QString::fromStdString(endpoints_.MarketplaceAlbumHost) +
                    QString::fromLatin1(kExamplePath));
  balloon_->setStyleSheet(QStringLiteral(
      "#气球提示框1 { background: #ffffe1; color: #333; border: 1px solid #888; padding: 6px; }"));
  balloon_->hide();

  connect(add, &QPushButton::clicked, this, &ImagePage::AddGroup);
  connect(del, &QPushButton::clicked, this, &ImagePage::DeleteGroup);
  connect(single, &QPushButton::clicked, this, &ImagePage::AddSingleImage);
  connect(sync_, &QPushButton::clicked, this, &ImagePage::SyncAlbum);
  // The mode changes only through clicks: at start it is random whatever the box shows.
  connect(sequential_, &QCheckBox::clicked, this, [this](bool on) {
    library_.SetChoiceMode(on ? ImageChoiceMode::kSequential : ImageChoiceMode::kRandom);
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentItemChanged(current); });
  connect(tree_, &QTreeWidget::itemChanged, this,
          [this](QTreeWidgetItem* item, int) { OnItemChanged(item); });
}

bool ImagePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == address_) {
    if (event->type() == QEvent::FocusIn) ShowAddressHint();
    if (event->type() == QEvent::FocusOut) balloon_->hide();
  }
  // Passes the event on in every case, so the box still gets its normal focus handling.
  return QWidget::eventFilter(watched, event);
}

void ImagePage::ShowAddressHint() {
  balloon_->adjustSize();
  // Beside the box, over the picture page, so that it hides none of the controls below.
  balloon_->move(address_->mapToGlobal(QPoint(address_->width() + 12, -balloon_->height() / 4)));
  balloon_->show();
  balloon_->raise();
  // The balloon is the timer's context object, so nothing is called if it is destroyed before the
  // time is up.
  QTimer::singleShot(kBalloonMs, balloon_, &QWidget::hide);
}

// ---- the tree ---------------------------------------------------------------------------------

QTreeWidgetItem* ImagePage::AddGroupItem(int id, const QString& name, bool current) {
  // Saves and restores the flag instead of clearing it, because RebuildTree calls this with the
  // flag already raised and must keep it raised for the items that follow.
  const bool was = updatingTree_;
  updatingTree_ = true;
  auto* item = new QTreeWidgetItem(root_, QStringList(name));
  item->setData(0, kIdRole, id);
  item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                 Qt::ItemIsUserCheckable);
  item->setToolTip(0, QString::fromUtf8(kGroupTip));
  item->setCheckState(0, current ? Qt::Checked : Qt::Unchecked);
  QFont font = item->font(0);
  font.setBold(current);
  item->setFont(0, font);
  updatingTree_ = was;
  return item;
}

void ImagePage::ShowCurrentGroupTicks() {
  // Asks the library when it runs rather than using the id from the change, so a call that was
  // queued a while ago still draws the latest state. With no current group the id is 0, no child
  // matches, and all ticks are cleared.
  const int current = library_.CurrentGroup();
  const bool was = updatingTree_;
  updatingTree_ = true;
  for (int i = 0; i < root_->childCount(); ++i) {
    QTreeWidgetItem* item = root_->child(i);
    const bool on = ItemId(item) == current;
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    QFont font = item->font(0);
    font.setBold(on);
    item->setFont(0, font);
  }
  updatingTree_ = was;
}

void ImagePage::StorePictureCounts(QSpinBox* changed) {
  {
    // The other box gives way, so the range the seller sets is never empty.
    const QSignalBlocker quietMin(minPictures_);
    const QSignalBlocker quietMax(maxPictures_);
    // With 3 to 5 set, raising the minimum to 8 gives 8 to 8, and lowering the maximum to 2 gives
    // 2 to 2. The blocked signals keep the box that gives way from calling this method again.
    if (minPictures_->value() > maxPictures_->value()) {
      if (changed == minPictures_) maxPictures_->setValue(minPictures_->value());
      else minPictures_->setValue(maxPictures_->value());
    }
  }
  // SetSettings takes the whole structure, so the present settings are read first; otherwise the
  // title and `regx` would be lost.
  ImageLibrarySettings settings = library_.Settings();
  settings.minpic = std::to_string(minPictures_->value());
  settings.maxpic = std::to_string(maxPictures_->value());
  library_.SetSettings(std::move(settings));
}

void ImagePage::ShowPictureCounts(const ImageLibrarySettings& settings) {
  // Shown as the boxes can hold it; the stored text changes only when the seller changes a box.
  const QSignalBlocker quietMin(minPictures_);
  const QSignalBlocker quietMax(maxPictures_);
  // The maximum is set first because the minimum is limited by what its box then holds. A stored
  // 35 shows as 20, and a stored minimum of 25 then becomes 20 as well. The box never goes below
  // 1, which keeps the clamp's bounds in order.
  const int most = std::max(1, ToIntOrZero(settings.maxpic));
  maxPictures_->setValue(most);
  minPictures_->setValue(std::clamp(ToIntOrZero(settings.minpic), 1, maxPictures_->value()));
}

void ImagePage::RebuildTree() {
  // One snapshot instead of separate calls: a load on another thread could come between them and
  // leave a current group that matches none of the records read.
  const ImageLibrarySnapshot snapshot = library_.Snapshot();
  ShowPictureCounts(snapshot.settings);
  updatingTree_ = true;
  // Deletes every item, the old root included, so `root_` is replaced straight away and no item
  // pointer obtained earlier may be used after a rebuild.
  tree_->clear();
  QString title = QString::fromStdString(snapshot.settings.title);
  root_ =
      new QTreeWidgetItem(tree_, QStringList(title.isEmpty() ? QStringLiteral("图片分组") : title));
  root_->setData(0, kIdRole, 0);
  root_->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
  root_->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);  // not renamable
  QTreeWidgetItem* current = nullptr;
  for (const ImageRecord& r : snapshot.records) {
    if (!r.IsGroup()) continue;
    QTreeWidgetItem* item =
        AddGroupItem(r.id, QString::fromStdString(r.text), r.id == snapshot.currentGroup);
    if (r.id == snapshot.currentGroup) current = item;
  }
  tree_->expandItem(root_);
  tree_->setCurrentItem(current ? current : root_);
  updatingTree_ = false;
  // The selection above was made with the flag raised, so OnCurrentItemChanged ignored it; the
  // picture page is updated here, once.
  if (current) {
    pictures_->Refresh(ItemId(current));
  } else {
    pictures_->ShowNothing();
  }
}

int ImagePage::SelectedGroup() const {
  QTreeWidgetItem* item = tree_->currentItem();
  return item == root_ ? 0 : ItemId(item);
}

void ImagePage::OnCurrentItemChanged(QTreeWidgetItem* current) {
  if (updatingTree_ || !current || current == root_) return;
  pictures_->Refresh(ItemId(current));
}

void ImagePage::OnItemChanged(QTreeWidgetItem* item) {
  if (updatingTree_ || !item || item == root_) return;
  const int id = ItemId(item);
  const bool ticked = item->checkState(0) == Qt::Checked;
  // The signal does not say whether the tick or the name changed, so the tick is compared with the
  // library. With group 7 current, ticking 12 or unticking 7 disagrees and is handled as a tick;
  // after a rename both sides agree and the code goes on to the name.
  if (ticked != (library_.CurrentGroup() == id)) {
    if (ticked) {
      (void)library_.SelectGroup(id);
      window_.ShowStatus(QStringLiteral("发布时将使用分组“%1”中的图片").arg(item->text(0)));
    } else {
      // Unticking the one ticked group would leave every offer without pictures.
      window_.ShowStatus(QStringLiteral("发布使用打勾分组中的图片，请勾选另一个分组来更换"));
    }
    // Redraws from the library in both cases: it removes the previous group's tick after a switch
    // and puts back a tick that may not be removed.
    ShowCurrentGroupTicks();
    return;
  }
  const QString name = item->text(0);
  if (name.trimmed().isEmpty()) {
    auto record = library_.Find(id);
    // The library still holds the last accepted name. Writing it back emits itemChanged again, and
    // without the flag that would come in here as another rename.
    updatingTree_ = true;
    item->setText(0, record ? QString::fromStdString(record->text) : QString());
    updatingTree_ = false;
    window_.ShowStatus(QStringLiteral("分组名称不能为空"));
    return;
  }
  // The trim above only tests for emptiness; the name is stored as typed. The page's heading
  // follows only if the library accepted the name and this group is the one on show.
  if (library_.RenameGroup(id, name.toStdString()) && pictures_->ShownGroup() == id) {
    pictures_->ShowGroupName(name);
  }
}

// ---- buttons ----------------------------------------------------------------------------------

void ImagePage::AddGroup() {
  // A new group is shown, but offers keep the ticked group's pictures; only a library without a
  // ticked group takes the new one as its current group.
  const bool first = library_.CurrentGroup() == 0;
  // Uses NewRecord because the library's own AddGroup always makes the new group current. The
  // parent -1 marks a group record.
  const int id = library_.NewRecord(ImageLibrary::kNewGroupName, first, -1, kImageGroup);
  if (id < 0) {
    window_.ShowStatus(QString::fromUtf8(kFullText));
    return;
  }
  QTreeWidgetItem* item = AddGroupItem(id, QString::fromUtf8(ImageLibrary::kNewGroupName), first);
  tree_->expandItem(root_);
  tree_->setCurrentItem(item);  // makes it current and shows its (empty) page
  tree_->editItem(item);
}

void ImagePage::DeleteGroup() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item || item == root_) return;
  const int id = ItemId(item);
  // A group that holds pictures (an album's worth, often) is not lost to one stray click.
  const size_t pictures = library_.ImagesOf(id).size();
  if (pictures > 0 &&
      AskQuestion(&window_.Frame(), QStringLiteral("提示："),
                  QStringLiteral("确定要删除分组“%1”及其中的 %2 张图片吗？")
                      .arg(item->text(0))
                      .arg(qulonglong(pictures))) != QMessageBox::Yes)
    return;
  // Read before the deletion, which resets the library's current group to 0 if it was this one.
  const bool wasCurrent = library_.CurrentGroup() == id;
  if (auto removed = library_.DeleteGroup(id)) pictures_->RemoveTiles(*removed);
  // The position is taken while the item still exists. Deleting the third group (index 2) selects
  // index 1; deleting the first selects the root.
  const int index = root_->indexOfChild(item);
  QTreeWidgetItem* above = index > 0 ? root_->child(index - 1) : root_;
  // Deleting the current item lets the tree pick another one: select the one above once.
  updatingTree_ = true;
  delete item;
  tree_->setCurrentItem(above);
  updatingTree_ = false;
  // Called by hand because the flag hid the selection change; for the root it returns without
  // loading anything.
  OnCurrentItemChanged(above);
  if (wasCurrent)
    window_.ShowStatus(QStringLiteral("发布所用的图片分组已删除，请勾选一个分组作为发布图片的来源"));
}

void ImagePage::AddSingleImage() {
  // Into the group the seller is looking at; whether offers use it is the tick's business.
  const int group = SelectedGroup();
  const QString typed = address_->text();
  if (typed.trimmed().isEmpty() || group <= 0) {
    ShowMessage(&window_.Frame(), QStringLiteral("提示："),
                QStringLiteral("图片地址不能为空,或者选中一个分组，再添加！"));
    return;
  }
  // AddImage stores an address as given, so this check has to come before it.
  const PictureAddressCheck check = CheckPictureAddress(typed.toStdString());
  if (!check.ok()) {
    // The box keeps the address so the seller can correct it.
    ShowMessage(&window_.Frame(), QStringLiteral("提示："), QString::fromStdString(check.error));
    return;
  }
  const int id = library_.AddImage(group, check.address);
  if (id < 0) {
    window_.ShowStatus(QString::fromUtf8(kFullText));
    return;
  }
  address_->clear();  // ready for the next address
  // Both records are looked up again because a load on another thread may have replaced the
  // library since the add. The tile needs the picture's new id, and it is drawn only if the page
  // is showing this group.
  auto record = library_.Find(id);
  auto name = library_.Find(group);
  if (record && name && pictures_->ShownGroup() == group)
    pictures_->AddTiles({*record}, QString::fromStdString(name->text));
}

void ImagePage::SyncAlbum() {
  const int group = SelectedGroup();
  if (group <= 0) {
    ShowMessage(&window_.Frame(), QStringLiteral("提示："), QStringLiteral("请选择图片分组"));
    return;
  }
  if (!sync_->isEnabled()) return;  // one synchronisation at a time
  // No album chosen counts as the first.
  const int albumNumber = std::max(1, ToIntOrZero(album_->currentText().toStdString()));
  sync_->setText(QStringLiteral("正在同步"));
  sync_->setEnabled(false);
  window_.ShowStatus(QStringLiteral("正在同步相册..."));
  auto listing = std::make_shared<AlbumListing>();
  try {
    workers_.Start(
        [listing, endpoints = endpoints_, &session = session_,
         albumNumber](std::stop_token stop) {
          HttpClient client(endpoints, session);
          *listing = ListAlbumImages(client, endpoints.MarketplaceAlbumHost, albumNumber, stop);
        },
        this,
        [this, group, albumNumber, listing] { FinishAlbumSync(group, albumNumber, *listing); });
  } catch (const std::system_error&) {
    sync_->setText(QStringLiteral("同步相册"));
    sync_->setEnabled(true);
    window_.ShowStatus(QStringLiteral("同步相册失败：无法启动工作线程"));
  }
}

void ImagePage::FinishAlbumSync(int group, int albumNumber, const AlbumListing& listing) {
  QString status;
  auto groupRecord = library_.Find(group);
  if (!groupRecord) {
    status = QStringLiteral("同步相册失败：图片分组已被删除");
  } else {
    ImageLibrary::NewImages fresh;
    if (listing.outcome == AlbumSyncOutcome::kOk)
      fresh = library_.AddNewImages(group, listing.addresses);
    if (pictures_->ShownGroup() == group) {
      pictures_->AddTiles(fresh.added, QString::fromStdString(groupRecord->text));
    }
    status = QString::fromStdString(
        AlbumSyncStatusText(listing, albumNumber, fresh.added.size(), fresh.alreadyInGroup));
  }
  sync_->setText(QStringLiteral("同步相册"));
  sync_->setEnabled(true);
  window_.ShowStatus(status);
  emit albumSyncFinished();
}

ImagePage* BuildImagePage(Shell& shell, ImageLibrary& library, const Endpoints& endpoints,
                          SessionCookie& session, const std::string& programDirectory,
                          Browser& browser, QWidget& page) {
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(6, 6, 6, 6);
  auto* panel = new ImagePage(shell, library, endpoints, session, programDirectory, browser, &page);
  layout->addWidget(panel);
  return panel;
}

}  // namespace orvanta::ui

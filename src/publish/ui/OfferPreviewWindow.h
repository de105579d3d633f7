// The window "预览下一条" (`预览下一条_窗口`): the offer the publishing run would send for its next
// row, before it goes out. It shows the title, the description as the marketplace would render
// it but with nothing of it run (a QTextBrowser: no scripts, no network), the pictures as
// thumbnails, the body's fields decoded as a table, the post address and the body's size. "换一组"
// composes again with other random choices; a missing captured form or a composition the run
// would refuse shows the run's own words instead.
//
// The composition comes from an OfferPreviewSource (the run) off the GUI thread. The thumbnails
// load as the picture page (图片设置) loads its pictures: in an embedded browser on the program's
// browser profile, so they reach the same hosts (the demo's host mapping included) with the same
// cookies and show whatever the browser shows. The page holds the addresses as escaped text only;
// under each thumbnail stands its address, and "无法载入图片：" before it when it cannot load.
//
// GUI thread only. A child window of the main window, built where the pages are wired.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "publish/OfferPreview.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTextBrowser;

namespace orvanta::ui {

class Browser;
class BrowserProfile;
class OfferPreviewSource;
class Shell;

inline constexpr char kPreviewComposing[] = "正在生成预览...";
inline constexpr char kPictureUnavailablePrefix[] = "无法载入图片：";

class OfferPreviewWindow final : public QWidget {
  Q_OBJECT
 public:
  // `source` is asked on the seller's clicks only, so it must live while the window can be
  // clicked (the page wiring's run lives as long as the main window); `profile` must outlive the
  // window (the marketplace part's, which deletes its browsers before it).
  OfferPreviewWindow(Shell& shell, OfferPreviewSource& source, BrowserProfile& profile);

  // Shows the window (raised), takes the offer form afresh and composes the next offer.
  void ShowNext();
  // "换一组": composes again with other random choices (the form as last taken).
  void Recompose();

  // The preview shown last (empty before the first one has come back).
  [[nodiscard]] const OfferPreview& Current() const { return current_; }
  // True between a request and its answer.
  [[nodiscard]] bool Composing() const { return composing_; }

 signals:
  // A composition came back and is shown.
  void previewShown();

 private:
  void Compose(bool freshForm);
  void Show(OfferPreview preview);

  OfferPreviewSource& source_;
  OfferPreview current_;
  bool composing_ = false;

  QLabel* notice_ = nullptr;
  QWidget* offer_ = nullptr;  // everything of a composed offer; hidden while there is none
  QLabel* title_ = nullptr;
  QLabel* row_ = nullptr;
  QLabel* address_ = nullptr;
  QLabel* size_ = nullptr;
  QTextBrowser* description_ = nullptr;
  Browser* pictures_ = nullptr;  // `预览图片_浏览框`
  QTableWidget* fields_ = nullptr;
  QPushButton* again_ = nullptr;
};

// The thumbnails' page for these addresses: each one an <img> and its address as text, both
// escaped; the page's own handlers mark a thumbnail "loaded" or "failed" (its tile's class) and
// put kPictureUnavailablePrefix before the address of one that failed.
[[nodiscard]] QString PictureTilesPage(const std::vector<std::string>& addresses);

}  // namespace orvanta::ui

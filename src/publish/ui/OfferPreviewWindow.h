// The window "预览下一条" (`预览下一条_窗口`): the offer the publishing run would send for its next
// row, before it goes out. It shows the title, the description as the marketplace would render
// it but with nothing of it run (a QTextBrowser: no scripts, no network), the pictures as
// thumbnails, the body's fields decoded as a table, the post address and the body's size. "换一组"
// composes again with other random choices; a missing captured form or a composition the run
// would refuse shows the run's own words instead.
//
// The composition comes from an OfferPreviewSource (the run) off the GUI thread; the thumbnails
// are fetched through the program's HTTP client on the window's own workers, one per picture,
// each coming back as its completion callback. A picture that cannot be loaded shows its address.
// Results of an earlier composition that arrive late are dropped.
//
// GUI thread only. A child window of the main window, built where the pages are wired.
#pragma once

#include <QWidget>
#include <memory>

#include "publish/OfferPreview.h"
#include "shell/WorkerThreads.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QTextBrowser;

namespace orvanta {
struct AppState;
}

namespace orvanta::ui {

class OfferPreviewSource;
class Shell;

inline constexpr char kPreviewComposing[] = "正在生成预览...";
inline constexpr char kPictureUnavailablePrefix[] = "无法载入图片：";

class OfferPreviewWindow final : public QWidget {
  Q_OBJECT
 public:
  // `source` is asked on the seller's clicks only, so it must live while the window can be
  // clicked (the page wiring's run lives as long as the main window).
  OfferPreviewWindow(Shell& shell, AppState& state, OfferPreviewSource& source);
  ~OfferPreviewWindow() override;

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
  void LoadPictures();

  AppState& state_;
  OfferPreviewSource& source_;
  OfferPreview current_;
  bool composing_ = false;
  unsigned generation_ = 0;  // of the composition shown; picture answers carry theirs

  QLabel* notice_ = nullptr;
  QWidget* offer_ = nullptr;  // everything of a composed offer; hidden while there is none
  QLabel* title_ = nullptr;
  QLabel* row_ = nullptr;
  QLabel* address_ = nullptr;
  QLabel* size_ = nullptr;
  QTextBrowser* description_ = nullptr;
  QListWidget* pictures_ = nullptr;
  QTableWidget* fields_ = nullptr;
  QPushButton* again_ = nullptr;
  WorkerThreads workers_;  // last: joined before the widgets go
};

}  // namespace orvanta::ui

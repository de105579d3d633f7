#include "publish/ui/OfferPreviewWindow.h"

#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "platform/HttpClient.h"
#include "publish/ui/PublishRun.h"
#include "shell/AppState.h"
#include "shell/NamedWidgets.h"
#include "shell/Shell.h"

namespace orvanta::ui {
namespace {

constexpr int kThumbnailSize = 120;
constexpr int kPictureTimeoutSeconds = 15;
// A picture larger than this is no thumbnail the marketplace would take either.
constexpr size_t kMaxPictureBytes = size_t{8} << 20;

QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

// Stands for a thumbnail until it has come, and for one that cannot come.
QIcon PlaceholderIcon() {
  QPixmap box(kThumbnailSize, kThumbnailSize);
  box.fill(QColor(0xe8, 0xe8, 0xe8));
  return QIcon(box);
}

QLabel* ValueLabel(const char* name, QWidget* parent) {
  auto* label = Named<QLabel>(name, parent);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

}  // namespace

OfferPreviewWindow::OfferPreviewWindow(Shell& shell, AppState& state, OfferPreviewSource& source)
    : QWidget(&shell.Frame(), Qt::Window), state_(state), source_(source) {
  setObjectName(QStringLiteral("预览下一条_窗口"));
  setWindowTitle(QStringLiteral("预览下一条"));
  resize(900, 680);

  auto* column = new QVBoxLayout(this);
  notice_ = ValueLabel("预览提示_标签", this);
  notice_->setStyleSheet(QStringLiteral("color:#c0392b;font-weight:bold"));
  notice_->hide();
  column->addWidget(notice_);

  offer_ = new QWidget(this);
  auto* offerColumn = new QVBoxLayout(offer_);
  offerColumn->setContentsMargins(0, 0, 0, 0);
  auto* facts = new QGridLayout;
  const char* captions[] = {"标题：", "标题列表：", "发布地址：", "数据大小："};
  QLabel** values[] = {&title_, &row_, &address_, &size_};
  const char* names[] = {"预览标题_标签", "预览行_标签", "预览发布地址_标签", "预览数据大小_标签"};
  for (int i = 0; i < 4; ++i) {
    auto* caption = new QLabel(QString::fromUtf8(captions[i]), offer_);
    caption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    facts->addWidget(caption, i, 0);
    *values[i] = ValueLabel(names[i], offer_);
    facts->addWidget(*values[i], i, 1);
  }
  facts->setColumnStretch(1, 1);
  title_->setStyleSheet(QStringLiteral("font-weight:bold"));
  offerColumn->addLayout(facts);

  auto* split = new QSplitter(Qt::Vertical, offer_);
  auto* top = new QSplitter(Qt::Horizontal, split);
  description_ = Named<QTextBrowser>("预览描述_浏览框", top);
  // Rendered, never run: a text browser knows no scripts, and links stay where they are.
  description_->setOpenLinks(false);
  description_->setOpenExternalLinks(false);
  pictures_ = Named<QListWidget>("预览图片_列表", top);
  pictures_->setViewMode(QListView::IconMode);
  pictures_->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
  pictures_->setGridSize(QSize(kThumbnailSize + 36, kThumbnailSize + 84));
  pictures_->setResizeMode(QListView::Adjust);
  pictures_->setMovement(QListView::Static);
  pictures_->setWordWrap(true);
  pictures_->setTextElideMode(Qt::ElideNone);  // an address that cannot load is all there is
  top->setStretchFactor(0, 3);
  top->setStretchFactor(1, 2);

  fields_ = Named<QTableWidget>("表单字段_表格", split);
  fields_->setColumnCount(2);
  fields_->setHorizontalHeaderLabels({QStringLiteral("字段名"), QStringLiteral("字段值")});
  fields_->horizontalHeader()->setStretchLastSection(true);
  fields_->verticalHeader()->setVisible(false);
  fields_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fields_->setSelectionBehavior(QAbstractItemView::SelectRows);
  fields_->setWordWrap(false);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  offerColumn->addWidget(split, 1);
  column->addWidget(offer_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  again_ = Named<QPushButton>("换一组_按钮", "换一组", this);
  auto* close = Named<QPushButton>("关闭预览_按钮", "关闭", this);
  connect(again_, &QPushButton::clicked, this, &OfferPreviewWindow::Recompose);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  buttons->addWidget(again_);
  buttons->addWidget(close);
  column->addLayout(buttons);
}

OfferPreviewWindow::~OfferPreviewWindow() {
  workers_.StopAll();
}

void OfferPreviewWindow::ShowNext() {
  show();
  raise();
  activateWindow();
  Compose(true);
}

void OfferPreviewWindow::Recompose() {
  Compose(false);
}

void OfferPreviewWindow::Compose(bool freshForm) {
  if (composing_) return;  // its answer is on its way and shows the next offer all the same
  composing_ = true;
  again_->setEnabled(false);
  notice_->setText(QString::fromUtf8(kPreviewComposing));
  notice_->setStyleSheet(QStringLiteral("color:#555"));
  notice_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  notice_->show();
  // The thumbnails still loading belong to the offer being replaced.
  workers_.RequestStop();
  ++generation_;
  QPointer<OfferPreviewWindow> self(this);
  source_.PreviewNextOffer(freshForm, [self](OfferPreview preview) {
    if (self) self->Show(std::move(preview));
  });
}

void OfferPreviewWindow::Show(OfferPreview preview) {
  composing_ = false;
  again_->setEnabled(true);
  current_ = std::move(preview);
  const OfferPreview& p = current_;
  const bool composed = p.message.empty();
  // A message says why there is nothing to show; a refusal shows what the run would write into
  // the row, above the offer it refused.
  const std::string& notice = composed ? p.rowStatus : p.message;
  notice_->setText(FromUtf8(notice));
  // Alone, the notice is what the window has to say: it takes the window's middle.
  notice_->setStyleSheet(composed
                             ? QStringLiteral("color:#c0392b;font-weight:bold")
                             : QStringLiteral("color:#c0392b;font-weight:bold;font-size:16px"));
  notice_->setAlignment(composed ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
  static_cast<QVBoxLayout*>(layout())->setStretchFactor(notice_, composed ? 0 : 1);
  notice_->setVisible(!notice.empty());
  offer_->setVisible(composed);

  title_->setText(composed ? FromUtf8(p.title) : QString());
  row_->setText(composed ? QStringLiteral("第 %1 行（序号 %2），发布类型：%3")
                               .arg(p.row + 1)
                               .arg(p.rowNumber)
                               .arg(FromUtf8(p.publishType))
                         : QString());
  address_->setText(composed ? FromUtf8(p.postAddress) : QString());
  size_->setText(composed ? QStringLiteral("%1 字节").arg(p.body.size()) : QString());
  description_->setHtml(composed ? FromUtf8(p.description) : QString());

  fields_->setRowCount(static_cast<int>(p.fields.size()));
  for (int i = 0; i < static_cast<int>(p.fields.size()); ++i) {
    const auto& [name, value] = p.fields[static_cast<size_t>(i)];
    auto* nameItem = new QTableWidgetItem(FromUtf8(name));
    auto* valueItem = new QTableWidgetItem(FromUtf8(value));
    valueItem->setToolTip(FromUtf8(value));
    fields_->setItem(i, 0, nameItem);
    fields_->setItem(i, 1, valueItem);
  }
  fields_->resizeColumnToContents(0);
  LoadPictures();
  emit previewShown();
}

void OfferPreviewWindow::LoadPictures() {
  pictures_->clear();
  const unsigned generation = generation_;
  const QIcon placeholder = PlaceholderIcon();
  for (const std::string& address : current_.pictures) {
    auto* item = new QListWidgetItem(FromUtf8(address), pictures_);
    item->setToolTip(FromUtf8(address));
    item->setIcon(placeholder);
    auto image = std::make_shared<QImage>();
    const Endpoints endpoints = state_.endpoints;
    SessionCookie* session = &state_.sessionCookie;
    QPointer<OfferPreviewWindow> self(this);
    const int index = pictures_->row(item);
    try {
      workers_.Start(
          [address, image, endpoints, session](std::stop_token stop) {
            HttpClient http(endpoints, *session);
            HttpRequestOptions request;
            request.url = address;
            request.timeoutSeconds = kPictureTimeoutSeconds;
            request.maxBodyBytes = kMaxPictureBytes;
            request.stop = stop;
            const HttpResponse answer = http.Request(request);
            if (!answer.Ok() || answer.status != 200) return;
            QImage loaded = QImage::fromData(
                reinterpret_cast<const uchar*>(answer.body.data()),
                static_cast<int>(std::min<size_t>(answer.body.size(), kMaxPictureBytes)));
            if (loaded.isNull()) return;  // not a picture
            // Scaled here, off the GUI thread: a marketplace picture may be large.
            *image = loaded.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation);
          },
          this,
          [self, generation, index, image, address] {
            if (!self || generation != self->generation_) return;
            QListWidgetItem* shown = self->pictures_->item(index);
            if (!shown) return;
            if (image->isNull()) {
              shown->setText(QString::fromUtf8(kPictureUnavailablePrefix) +
                             QString::fromStdString(address));
            } else {
              shown->setIcon(QIcon(QPixmap::fromImage(*image)));
            }
            shown->setData(Qt::UserRole, !image->isNull());
          });
    } catch (const std::system_error&) {
      item->setText(QString::fromUtf8(kPictureUnavailablePrefix) + FromUtf8(address));
      item->setData(Qt::UserRole, false);
    }
  }
}

}  // namespace orvanta::ui

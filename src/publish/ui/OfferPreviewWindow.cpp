#include "publish/ui/OfferPreviewWindow.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include "market/ui/Browser.h"
#include "market/ui/BrowserProfile.h"
#include "publish/ui/PublishRun.h"
#include "shell/NamedWidgets.h"
#include "shell/Shell.h"

namespace orvanta::ui {
namespace {

// Two thumbnails side by side.
constexpr int kPicturesMinimumWidth = 320;

QString FromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

QLabel* ValueLabel(const char* name, QWidget* parent) {
  auto* label = Named<QLabel>(name, parent);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

}  // namespace

QString PictureTilesPage(const std::vector<std::string>& addresses) {
  // The handlers are fixed text: nothing of an address ever becomes script.
  QString page = QStringLiteral(
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
      "body{margin:4px;font:12px sans-serif;background:#fff;color:#333}"
      ".tile{display:inline-block;vertical-align:top;width:140px;margin:4px;text-align:center;"
      "word-break:break-all}"
      ".tile img{display:block;width:120px;height:120px;margin:0 auto 2px;object-fit:contain;"
      "background:#e8e8e8}"
      ".tile.failed img{visibility:hidden;height:24px}"
      ".tile.failed span{color:#c0392b}"
      "</style></head><body>");
  const QString failed =
      QStringLiteral("var s=this.nextElementSibling;s.textContent='%1'+s.textContent;"
                     "this.parentNode.className='tile failed'")
          .arg(QString::fromUtf8(kPictureUnavailablePrefix));
  for (const std::string& address : addresses) {
    const QString escaped = FromUtf8(address).toHtmlEscaped();
    page += QStringLiteral("<div class=\"tile\"><img src=\"%1\" title=\"%1\" "
                           "onload=\"this.parentNode.className='tile loaded'\" onerror=\"%2\">"
                           "<span>%1</span></div>")
                .arg(escaped, failed);
  }
  return page + QStringLiteral("</body></html>");
}

OfferPreviewWindow::OfferPreviewWindow(Shell& shell, OfferPreviewSource& source,
                                       BrowserProfile& profile)
    : QWidget(&shell.Frame(), Qt::Window), source_(source) {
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
  pictures_ = new Browser(profile, QStringLiteral("预览图片_浏览框"), top);
  // As on the picture page: a local page that shows pictures from the web, as pictures only.
  pictures_->page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls,
                                              true);
  pictures_->setContextMenuPolicy(Qt::NoContextMenu);
  pictures_->setMinimumWidth(kPicturesMinimumWidth);
  connect(&profile, &BrowserProfile::aboutToGo, this, [this] {
    delete pictures_;
    pictures_ = nullptr;
  });
  top->setStretchFactor(0, 3);
  top->setStretchFactor(1, 2);
  top->setSizes({540, 360});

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
  if (pictures_) {
    // A folder's address as the base makes it a local page, as the picture page is.
    pictures_->setHtml(PictureTilesPage(p.pictures),
                       QUrl::fromLocalFile(QDir::tempPath() + QStringLiteral("/")));
  }
  emit previewShown();
}

}  // namespace orvanta::ui

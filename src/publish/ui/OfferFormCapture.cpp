#include "publish/ui/OfferFormCapture.h"

#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <optional>

#include "market/ui/Browser.h"
#include "market/ui/BrowserOps.h"
#include "market/ui/MarketUi.h"
#include "market/MarketSession.h"

namespace orvanta::ui {
namespace {

constexpr char kEditorMarker[] = "这里是内容，不要动";
constexpr char kTitleMarker[] = "这里是标题，不要动";
constexpr char kPublishLink[] = "同意协议条款，我要发布";
constexpr char kTitleField[] = "subject";

// A text the page answered; none when it had no such field or did not answer.
std::optional<QString> Read(const QVariant& answer) {
  if (!answer.isValid() || answer.isNull()) return std::nullopt;
  return answer.toString();
}

}  // namespace

OfferFormCapture::OfferFormCapture(MarketUi& market, QObject* parent)
    : QObject(parent), session_(market.Session()), market_(market), wait_(new QTimer(this)) {
  wait_->setInterval(kWaitStepMs);
  connect(wait_, &QTimer::timeout, this, &OfferFormCapture::WaitStep);
  if (Browser* browser = market_.OfferBrowser()) {
    connect(browser, &Browser::offerPostCaptured, this, &OfferFormCapture::OnCaptured);
    // A new document holds what the page put there, not the texts remembered of the old one.
    connect(browser, &QWebEngineView::loadStarted, this, [this] {
      priming_ = reading_ = false;
      ++document_;
    });
  }
}

void OfferFormCapture::Drop() {
  session_.Market().capturedOfferPost.Set(std::string());
}

bool OfferFormCapture::Prime() {
  Browser* browser = market_.OfferBrowser();
  if (!browser || CurrentAddress(*browser) !=
                      QString::fromStdString(session_.StartEndpoints().OfferFormAddress())) {
    return false;
  }
  if (!session_.Market().capturedOfferPost.Empty()) return true;
  QPointer<Browser> target(browser);
  QPointer<OfferFormCapture> self(this);
  // Markers in, then the click; a later step of the same wait writes them again (the page may
  // have been busy) but keeps the seller's texts it read first. Each write first asks whether
  // the capture came meanwhile: a marker landing after the seller's texts were put back would
  // stay in the form.
  // A priming of a document the browser has left meanwhile ends there.
  auto stillWanted = [target, self, document = document_] {
    return target && self && self->document_ == document &&
           self->session_.Market().capturedOfferPost.Empty();
  };
  auto markAndClick = [target, stillWanted] {
    if (!stillWanted()) return;
    SetOfferEditorHtml(*target, QString::fromUtf8(kEditorMarker), [target, stillWanted](bool) {
      if (!stillWanted()) return;
      SetInputValue(BrowserDocument(*target), QString::fromUtf8(kTitleField),
                    QString::fromUtf8(kTitleMarker), 0, [target, stillWanted](bool) {
                      if (stillWanted()) {
                        ClickLink(BrowserDocument(*target), QString::fromUtf8(kPublishLink));
                      }
                    });
    });
  };
  if (priming_) {
    // Still reading the seller's texts: no marker may go in before they are read.
    if (!reading_) markAndClick();
    return true;
  }
  priming_ = true;
  reading_ = true;
  FindInput(BrowserDocument(*browser), QStringLiteral("text|password|file"),
            QString::fromUtf8(kTitleField), 0,
            [target, self, markAndClick](const ElementHandle& field, int) {
              if (!self) return;
              if (!target) {
                self->priming_ = self->reading_ = false;
                return;
              }
              ElementProperty(field, QStringLiteral("value"),
                              [target, self, markAndClick](const QVariant& title) {
                                if (!self) return;
                                if (!target) {
                                  self->priming_ = self->reading_ = false;
                                  return;
                                }
                                self->sellerTitle_ = Read(title);
                                ReadOfferEditorHtml(*target, [self, markAndClick](
                                                                 const QVariant& editor) {
                                  if (!self) return;
                                  self->sellerEditor_ = Read(editor);
                                  self->reading_ = false;
                                  markAndClick();
                                });
                              });
            });
  return true;
}

void OfferFormCapture::OnCaptured() {
  Browser* browser = market_.OfferBrowser();
  if (priming_ && browser) {
    priming_ = false;
    // Written back in the order the markers went in; the capture holds the markers, and each
    // offer replaces them.
    // A text that could not be read is left as the capture found it, never blanked.
    if (sellerEditor_) SetOfferEditorHtml(*browser, *sellerEditor_);
    if (sellerTitle_) {
      SetInputValue(BrowserDocument(*browser), QString::fromUtf8(kTitleField), *sellerTitle_);
    }
  }
  if (!waiting_.empty()) Finish(true);
}

void OfferFormCapture::CaptureAfresh(std::function<void(bool captured)> done) {
  waiting_.push_back(std::move(done));
  if (waiting_.size() > 1) return;  // the capture under way answers this one too
  Drop();
  waitSteps_ = 0;
  (void)Prime();
  wait_->start();
}

void OfferFormCapture::WaitStep() {
  // A capture ends the wait through OnCaptured; a step only primes again.
  if (++waitSteps_ >= kWaitSteps) {
    Finish(false);
    return;
  }
  (void)Prime();
}

void OfferFormCapture::Finish(bool captured) {
  wait_->stop();
  std::vector<std::function<void(bool)>> waiting;
  waiting.swap(waiting_);
  for (auto& done : waiting) {
    if (done) done(captured);
  }
}

}  // namespace orvanta::ui

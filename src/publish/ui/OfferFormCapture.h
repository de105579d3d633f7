// The taking of the offer form's submission in `互联网浏览器2`, the template every offer is
// composed from. A capture is taken afresh for each start of a run and each preview (the seller
// may have changed the form since the last one), and dropped when the publish type changes, so a
// run never posts what another form showed.
//
// Priming: the page's own required fields must not be empty for the form to submit itself, so
// the title field and the editor get marker texts and the form's own publish link is clicked;
// the browser's capture keeps the submission back (see Browser::SetOfferCapture). Before the
// markers go in, the seller's title and editor text are read, and once the capture has been
// taken they are written back: the form shows what the seller had typed, not the markers.
//
// The editor's marker goes in as it is: expanding it would draw from the random-text pools, and
// an offer's choices would then depend on how often the form was primed before it (a preview
// could not show them).
//
// GUI thread only. Browser operations answer later; a browser gone meanwhile ends nothing badly.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace orvanta {
class MarketSession;
}

namespace orvanta::ui {

class MarketUi;

class OfferFormCapture final : public QObject {
  Q_OBJECT
 public:
  // The bounded wait of a capture: so many primings, this far apart (the run's first publication
  // waits alike, on its own ticks).
  static constexpr int kWaitSteps = 20;
  static constexpr int kWaitStepMs = 500;

  // Captures in `market`'s offer browser into its session's captured body.
  OfferFormCapture(MarketUi& market, QObject* parent);

  // Forgets the capture held: the next priming takes the form as it is now.
  void Drop();
  // One priming step while nothing is captured (the first one remembers the seller's texts);
  // nothing while a capture is held. Returns whether the browser shows the offer form.
  bool Prime();
  // A fresh capture for a preview: drops the one held, primes and waits (bounded) for the form's
  // submission; `done(true)` once it is captured, `done(false)` when the wait found no form that
  // submitted itself. Callers that come while one is under way share its end.
  void CaptureAfresh(std::function<void(bool captured)> done);

 private:
  void OnCaptured();
  void WaitStep();
  void Finish(bool captured);

  MarketSession& session_;
  MarketUi& market_;
  // The seller's texts of the document being primed, to put back after its capture.
  bool priming_ = false;
  bool reading_ = false;  // the seller's texts are being read: no marker goes in yet
  unsigned document_ = 0;  // counts the browser's loads
  std::optional<QString> sellerTitle_;
  std::optional<QString> sellerEditor_;
  QTimer* wait_ = nullptr;
  int waitSteps_ = 0;
  std::vector<std::function<void(bool)>> waiting_;
};

}  // namespace orvanta::ui

// What the journal knows of a title's last publication, for the tooltip of a failed row of the
// title list, without the GUI thread touching dat.db: another writer (a journal being upgraded,
// a clear) may hold the file for seconds, and a hover must never freeze the window for that.
//
// TextFor answers at once from what has been read. A title not read yet answers kReadingText
// and its read starts on a worker (one at a time; while one runs, only the newest title asked
// for waits its turn: the seller hovers on). When the answer arrives and a tooltip is still up
// over the hovered widget, the tooltip is asked for again, so it shows the answer where the
// mouse rests. Answers are kept per title until Forget (the journal has changed); a read that
// failed is not kept, so the next hover asks again.
//
// GUI thread only; the reads run on this object's own store (connection), so they never queue
// behind the journal window's.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "shell/WorkerThreads.h"

class QWidget;

namespace orvanta {
class JournalStore;
}

namespace orvanta::ui {

class LastPublicationTips final : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kReadingText = "最近发布记录：正在读取…";

  // `databasePath`: dat.db. `hovered`: the widget whose tooltips show the texts (the list's
  // viewport).
  LastPublicationTips(const std::string& databasePath, QWidget& hovered, QObject* parent);
  ~LastPublicationTips() override;

  // The tooltip text for `title` ("" when the journal holds nothing of it, or its read failed).
  [[nodiscard]] QString TextFor(const std::string& title);
  // The journal has changed: what was read is read again at the next hover.
  void Forget();

 private:
  void ReadNext();
  void ShowAgainIfHovered();

  std::shared_ptr<JournalStore> store_;
  QPointer<QWidget> hovered_;
  std::unordered_map<std::string, QString> known_;
  std::string reading_;           // the title being read; empty: no read runs
  std::string wanted_;            // the newest title asked for while a read ran
  std::uint64_t generation_ = 0;  // Forget's count: an answer read before it is not kept
  WorkerThreads reader_;          // last: joined before the members above go away
};

}  // namespace orvanta::ui

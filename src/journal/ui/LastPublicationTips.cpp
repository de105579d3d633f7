#include "journal/ui/LastPublicationTips.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>
#include <optional>
#include <system_error>
#include <utility>

#include "journal/JournalStore.h"
#include "journal/ui/JournalModel.h"

namespace orvanta::ui {
namespace {

// Titles hovered in one session stay far below this; a bound keeps a long day's hovering small.
constexpr size_t kMaxKnown = 10000;

}  // namespace

LastPublicationTips::LastPublicationTips(const std::string& databasePath, QWidget& hovered,
                                         QObject* parent)
    : QObject(parent), store_(std::make_shared<JournalStore>(databasePath)), hovered_(&hovered) {
  setObjectName(QStringLiteral("LastPublicationTips"));
}

LastPublicationTips::~LastPublicationTips() = default;

QString LastPublicationTips::TextFor(const std::string& title) {
  if (auto it = known_.find(title); it != known_.end()) return it->second;
  if (reading_.empty()) {
    reading_ = title;
    ReadNext();
  } else if (reading_ != title) {
    wanted_ = title;
  }
  return QString::fromUtf8(kReadingText);
}

void LastPublicationTips::Forget() {
  known_.clear();
  ++generation_;
}

void LastPublicationTips::ReadNext() {
  // Written by the worker, read by the completion after the worker's end.
  auto answer = std::make_shared<std::optional<QString>>();
  auto work = [store = store_, title = reading_, answer](std::stop_token) {
    DbResult<JournalRow> last = store->LastOfTitle(title);
    if (last.IsFailed()) return;
    *answer = last.HasValue() ? JournalLastPublicationText(last.Value()) : QString();
  };
  auto done = [this, answer, generation = generation_] {
    const std::string title = std::exchange(reading_, std::string());
    if (known_.size() >= kMaxKnown) known_.clear();
    // A failed read is shown as nothing (not "reading" for good), and forgotten right after, so
    // the next hover asks again. An answer read before a Forget is shown once and not kept.
    if (*answer) known_[title] = **answer;
    if (!*answer) known_[title] = QString();
    ShowAgainIfHovered();
    if (!*answer || generation != generation_) known_.erase(title);
    std::string next = std::exchange(wanted_, std::string());
    if (!next.empty() && !known_.contains(next)) {
      reading_ = std::move(next);
      ReadNext();
    }
  };
  try {
    reader_.Start(std::move(work), this, std::move(done));
  } catch (const std::system_error&) {
    reading_.clear();  // no thread: the tooltip goes without the line
  }
}

void LastPublicationTips::ShowAgainIfHovered() {
  if (!hovered_ || !QToolTip::isVisible()) return;
  const QPoint global = QCursor::pos();
  const QPoint local = hovered_->mapFromGlobal(global);
  if (!hovered_->rect().contains(local)) return;
  QHelpEvent again(QEvent::ToolTip, local, global);
  QCoreApplication::sendEvent(hovered_, &again);
}

}  // namespace orvanta::ui

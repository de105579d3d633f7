/*
 * Puts a set of process-wide hooks in front of Qt's modal dialogs. A queued answer is taken first,
 * then suppression gives a fixed reply, and only with neither does the real dialog open. Questions
 * and file names have separate queues, each answered in the order it was filled.
 */
#include "shell/Dialogs.h"

#include <QFileDialog>
#include <deque>
#include <optional>

namespace orvanta::ui {
namespace {

struct Hooks {
  std::deque<QMessageBox::StandardButton> answers;
  std::deque<QString> fileNames;
  bool suppress = false;
  QStringList shown;
};

Hooks& TheHooks() {
  static Hooks h;
  return h;
}

// The file name a test queued, or an empty one while dialogs are suppressed; nothing when the real
// dialog must ask.
std::optional<QString> HookedFileName() {
  Hooks& h = TheHooks();
  if (!h.fileNames.empty()) {
    QString f = h.fileNames.front();
    h.fileNames.pop_front();
    return f;
  }
  if (h.suppress) return QString();
  return std::nullopt;
}

}  // namespace

QMessageBox::StandardButton AskQuestion(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons) {
  Hooks& h = TheHooks();
  // Recorded before any early return, so the list also holds the texts of questions that a hook
  // answers.
  h.shown << text;
  if (!h.answers.empty()) {
    auto a = h.answers.front();
    h.answers.pop_front();
    return a;
  }
  if (h.suppress) return QMessageBox::No;
  return QMessageBox::question(parent, title, text, buttons);
}

void ShowMessage(QWidget* parent, const QString& title, const QString& text) {
  Hooks& h = TheHooks();
  h.shown << text;
  if (h.suppress) return;
  QMessageBox::information(parent, title, text);
}

QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& filter) {
  // An empty string is still an answer here (cancelled); only nullopt lets the real dialog open.
  if (std::optional<QString> hooked = HookedFileName()) return *hooked;
  return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                        const QString& filter) {
  if (std::optional<QString> hooked = HookedFileName()) return *hooked;
  return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

namespace testing {
void SetNextAnswer(QMessageBox::StandardButton button) {
  // Suppression outlasts the queued answer: once the queue is empty, further questions get No
  // until SuppressMessages(false).
  TheHooks().answers.push_back(button);
  TheHooks().suppress = true;
}
void SetNextFileName(const QString& path) {
  TheHooks().fileNames.push_back(path);
  TheHooks().suppress = true;
}
void SuppressMessages(bool on) {
  TheHooks().suppress = on;
}
QStringList TakeShownTexts() {
  QStringList out;
  // The swap hands over the list and empties the record in one step.
  out.swap(TheHooks().shown);
  return out;
}
}  // namespace testing

}  // namespace orvanta::ui

#include "shell/EditHelpers.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace orvanta::ui {
namespace {

// Selects the whole text on the first press after a focus-in. The selection is made after the
// press has been handled, since the press itself would otherwise place the caret and undo it.
class FirstClickSelector : public QObject {
 public:
  explicit FirstClickSelector(QWidget* edit) : QObject(edit), edit_(edit) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) armed_ = true;
    if (event->type() == QEvent::MouseButtonPress && armed_) {
      armed_ = false;
      QPointer<QWidget> edit(edit_);
      QTimer::singleShot(0, this, [edit] {
        if (!edit) return;
        if (auto* l = qobject_cast<QLineEdit*>(edit)) l->selectAll();
        if (auto* p = qobject_cast<QPlainTextEdit*>(edit)) p->selectAll();
        if (auto* t = qobject_cast<QTextEdit*>(edit)) t->selectAll();
      });
    }
    return false;
  }

 private:
  QWidget* edit_;
  bool armed_ = false;
};

}  // namespace

void InsertAtCaret(QWidget* edit, const QString& text) {
  if (auto* l = qobject_cast<QLineEdit*>(edit)) {
    l->insert(text);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(edit)) {
    p->insertPlainText(text);
  } else if (auto* t = qobject_cast<QTextEdit*>(edit)) {
    t->insertPlainText(text);
  } else {
    return;
  }
  edit->setFocus();
}

void SelectAllOnFirstClick(QWidget* edit) {
  if (!edit) return;
  auto* selector = new FirstClickSelector(edit);
  edit->installEventFilter(selector);
  // Mouse presses on scroll areas arrive at the viewport.
  if (auto* p = qobject_cast<QPlainTextEdit*>(edit)) p->viewport()->installEventFilter(selector);
  if (auto* t = qobject_cast<QTextEdit*>(edit)) t->viewport()->installEventFilter(selector);
}

}  // namespace orvanta::ui

// Small helpers for edit boxes shared by several pages. GUI thread only.
//
// InsertAtCaret puts a text at the caret of a QLineEdit, QPlainTextEdit or QTextEdit, replacing
// the selection, and gives the box the keyboard focus. It never goes through the clipboard, so
// whatever the user copied stays there. Other widgets (or null) are left alone.
//
// SelectAllOnFirstClick makes the first mouse click after the box gains the focus select its
// whole text (later clicks place the caret as usual).
#pragma once

class QString;
class QWidget;

namespace orvanta::ui {

void InsertAtCaret(QWidget* edit, const QString& text);
void SelectAllOnFirstClick(QWidget* edit);

}  // namespace orvanta::ui

// Message boxes and file dialogs of the whole program, behind one seam so tests can answer them.
//
// Production code calls AskQuestion / ShowMessage / AskOpenFileName. A test queues answers with
// the testing hooks; while an answer is queued no dialog is shown and the answer is returned at
// once, and every text that would have been shown is recorded. GUI thread only.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

namespace orvanta::ui {

// A modal question; returns the button pressed.
QMessageBox::StandardButton AskQuestion(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Yes |
                                                                               QMessageBox::No);
// A modal information box with an OK button.
void ShowMessage(QWidget* parent, const QString& title, const QString& text);
// The open-file dialog; empty when cancelled.
QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& filter);
// The save-file dialog (asks before replacing a file); empty when cancelled. Answered by the same
// test hook as the open-file dialog.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& suggestedPath,
                        const QString& filter);

namespace testing {
// Answer the next question with `button` (queued: several calls answer several questions).
void SetNextAnswer(QMessageBox::StandardButton button);
// Answer the next file dialog (open or save) with `path` (empty: cancelled).
void SetNextFileName(const QString& path);
// Makes ShowMessage record instead of showing (on by default once any hook above is used).
void SuppressMessages(bool on);
// Texts of every question and message shown (or answered by a hook) since the last call.
QStringList TakeShownTexts();
}  // namespace testing

}  // namespace orvanta::ui

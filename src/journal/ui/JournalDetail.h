// The dialog a double-click on a journal row opens: every field of the entry and the start of the
// marketplace's answer, as plain read-only text the seller can select and copy. Not modal: the
// journal window stays usable, and the dialog deletes itself when closed. GUI thread only.
#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace orvanta {
struct JournalRow;
}

namespace orvanta::ui {

// The text the dialog shows: one "name：value" line per field, then the answer excerpt.
[[nodiscard]] QString JournalDetailText(const JournalRow& row);

// `发布记录详情_对话框` with `发布记录详情_编辑框`, shown over `parent`.
QDialog* ShowJournalDetail(QWidget* parent, const JournalRow& row);

}  // namespace orvanta::ui

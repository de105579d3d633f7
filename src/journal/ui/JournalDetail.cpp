#include "journal/ui/JournalDetail.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "journal/JournalStore.h"
#include "journal/ui/JournalModel.h"
#include "shell/NamedWidgets.h"

namespace orvanta::ui {

QString JournalDetailText(const JournalRow& row) {
  const QStringList titles = JournalColumnTitles();
  QString text;
  for (int c = 0; c < titles.size(); ++c) {
    text += titles[c] + QStringLiteral("：") + JournalCellText(row, c) + QStringLiteral("\n");
  }
  // Nothing posted, or no answer came: say so rather than leave the seller looking for one.
  text += QStringLiteral("\n回答摘录：\n") +
          (row.entry.answerExcerpt.empty() ? QStringLiteral("（无回答）")
                                           : QString::fromStdString(row.entry.answerExcerpt));
  return text;
}

QDialog* ShowJournalDetail(QWidget* parent, const JournalRow& row) {
  auto* dialog = Named<QDialog>("发布记录详情_对话框", parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("发布记录详情"));
  auto* column = new QVBoxLayout(dialog);
  auto* text = Named<QPlainTextEdit>("发布记录详情_编辑框", dialog);
  text->setReadOnly(true);
  // Plain text: the answer is the marketplace's markup and must be shown, never rendered.
  text->setPlainText(JournalDetailText(row));
  column->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  buttons->setObjectName(QStringLiteral("发布记录详情_按钮组"));
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
  column->addWidget(buttons);
  dialog->resize(640, 480);
  dialog->show();
  return dialog;
}

}  // namespace orvanta::ui

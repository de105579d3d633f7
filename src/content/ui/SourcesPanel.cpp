#include "content/ui/SourcesPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "content/ContentState.h"
#include "content/ui/EditorText.h"
#include "content/ui/LabelEditor.h"

namespace orvanta::ui {
namespace {

QPlainTextEdit* PoolEdit(const char* name, TextPool& pool, QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setObjectName(QString::fromUtf8(name));
  // The lambda keeps a reference to the pool, so the pool must outlive the edit box. Passing the
  // edit as the context object drops the connection when the box is destroyed.
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                   [edit, &pool] { pool.SetText(FromEditorText(edit->toPlainText())); });
  return edit;
}

}  // namespace

SourcesPanel::SourcesPanel(Shell& shell, ContentState& content, QWidget* parent)
    : QWidget(parent), content_(content) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);

  auto* tabRow = new QHBoxLayout;
  tabRow->setSpacing(0);
  const char* tabs[][2] = {{"tab4_1", "句子"}, {"tab4_2", "段落"}, {"tab4_3", "附加标签"}};
  for (int i = 0; i < 3; ++i) {
    tabs_[i] = new QLabel(QString::fromUtf8(tabs[i][1]), this);
    tabs_[i]->setObjectName(QString::fromUtf8(tabs[i][0]));
    tabs_[i]->setAlignment(Qt::AlignCenter);
    tabs_[i]->setFixedSize(90, 26);
    tabs_[i]->setCursor(Qt::PointingHandCursor);
    tabs_[i]->installEventFilter(this);
    tabRow->addWidget(tabs_[i]);
  }
  tabRow->addStretch(1);
  column->addLayout(tabRow);

  explanation_ = new QLabel(QStringLiteral("以句号(。)为分隔符，随机选取某个句子。"), this);
  explanation_->setObjectName(QStringLiteral("标签10"));
  column->addWidget(explanation_);

  sentenceEdit_ = PoolEdit("tab4_1_edit", content_.sentences, this);
  paragraphEdit_ = PoolEdit("tab4_2_edit", content_.paragraphs, this);
  column->addWidget(sentenceEdit_, 1);
  column->addWidget(paragraphEdit_, 1);

  labels_ = new LabelEditor(shell, content_.labels, this);
  column->addWidget(labels_, 1);

  ShowSourcePage(1);
}

bool SourcesPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (int i = 0; i < 3; ++i) {
      if (watched == tabs_[i]) {
        ShowSourcePage(i + 1);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SourcesPanel::ShowSourcePage(int n) {
  if (n < 1 || n > 3) return;
  for (int i = 0; i < 3; ++i) {
    tabs_[i]->setStyleSheet(i + 1 == n ? QStringLiteral("background-color: rgb(255,255,255);")
                                       : QStringLiteral("background-color: transparent;"));
  }
  sentenceEdit_->setVisible(n == 1);
  paragraphEdit_->setVisible(n == 2);
  explanation_->setVisible(n != 3);
  // Sub-page 3 changes no text: the explanation is hidden there and is set again on return to 1 or
  // 2.
  if (n == 1)
    explanation_->setText(QStringLiteral("句子说明：以句号 \"。\" 为分隔符，随机选取某个句子。"));
  if (n == 2) explanation_->setText(QStringLiteral("段落说明：以空行为分隔符，随机选取某段文本。"));
  // The editor's parts are hidden one by one (not only their container), so that each control
  // reports its own visibility the way the page describes it.
  labels_->setVisible(n == 3);
  for (QWidget* w : labels_->Parts()) w->setVisible(n == 3);
  page_ = n;
}

void SourcesPanel::SetPoolTexts(const std::string& sentences, const std::string& paragraphs) {
  sentenceEdit_->setPlainText(ToEditorText(sentences));
  paragraphEdit_->setPlainText(ToEditorText(paragraphs));
  // setPlainText normalises line breaks; the stored texts are what the pools should hold.
  content_.sentences.SetText(sentences);
  content_.paragraphs.SetText(paragraphs);
}

void SourcesPanel::SetSentencesTitle(const QString& title) {
  tabs_[0]->setText(title);
}

void SourcesPanel::SetParagraphsTitle(const QString& title) {
  tabs_[1]->setText(title);
}

SourcesPanel* BuildSourcesPage(Shell& shell, ContentState& content, QWidget& page) {
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = new SourcesPanel(shell, content, &page);
  panel->setObjectName(QStringLiteral("段落设置_面板"));
  layout->addWidget(panel);
  return panel;
}

}  // namespace orvanta::ui

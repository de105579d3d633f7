// The "段落设置" page: three label-shaped tabs (`tab4_1` 句子, `tab4_2` 段落, `tab4_3` 附加标签)
// switch between the sentence pool `tab4_1_edit`, the paragraph pool `tab4_2_edit` (each with
// the explanation `标签10`) and the label editor. Every change of a pool's text reaches its
// core TextPool at once (CR LF line breaks), so expansions on any thread see what the user sees.
//
// The configuration load and save use SetPoolTexts, ShowSourcePage, CurrentSourcePage and the
// label editor. GUI thread only.
#pragma once

#include <QWidget>
#include <string>

class QLabel;
class QPlainTextEdit;

namespace orvanta {
class ContentState;
}

namespace orvanta::ui {

class LabelEditor;
class Shell;

class SourcesPanel : public QWidget {
  Q_OBJECT
 public:
  SourcesPanel(Shell& shell, ContentState& content, QWidget* parent = nullptr);

  // Shows sub-page n (1 句子, 2 段落, 3 附加标签) and remembers it; other numbers are ignored.
  void ShowSourcePage(int n);
  [[nodiscard]] int CurrentSourcePage() const { return page_; }

  // Sets the pool edit boxes (and so the pools) from stored texts.
  void SetPoolTexts(const std::string& sentences, const std::string& paragraphs);
  // Captions of the sentence and paragraph tabs (`tab4_1`, `tab4_2`) as a configuration names them.
  void SetSentencesTitle(const QString& title);
  void SetParagraphsTitle(const QString& title);
  [[nodiscard]] LabelEditor* Labels() const { return labels_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ContentState& content_;
  QLabel* tabs_[3] = {};
  QPlainTextEdit* sentenceEdit_ = nullptr;
  QPlainTextEdit* paragraphEdit_ = nullptr;
  QLabel* explanation_ = nullptr;
  LabelEditor* labels_ = nullptr;
  int page_ = 1;
};

// Builds the "段落设置" page into `page`.
SourcesPanel* BuildSourcesPage(Shell& shell, ContentState& content, QWidget& page);

}  // namespace orvanta::ui

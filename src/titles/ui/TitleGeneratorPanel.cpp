#include "titles/ui/TitleGeneratorPanel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>

#include "shell/EditHelpers.h"
#include "shell/Shell.h"
#include "shell/PostToUi.h"
#include "titles/TitleGenerator.h"
#include "titles/TitleList.h"
#include "titles/ui/TitleListPanel.h"
#include "titles/ui/TitleTableModel.h"

namespace orvanta::ui {
namespace {

std::string Utf8(const QString& s) {
  // The size is in encoded bytes, not characters: 北京 is 2 characters but 6 bytes.
  QByteArray b = s.toUtf8();
  return std::string(b.constData(), size_t(b.size()));
}

// Plain UTF-8 pointers let the table be constexpr; the constructor turns them into QString.
// `group` and `edit` become object names, `caption` is shown as the box title, and `text` is the
// initial content.
struct WordBox {
  const char* group;
  const char* caption;
  const char* edit;
  const char* text;
};
// The order matters: entry i fills words_[i], which StartGeneration passes on as words1, words2
// and words3.
constexpr WordBox kWordBoxes[3] = {
    {"分组框1", "字符1", "字符1_编辑框", "北京\n上海\n天津\n厦门"},
    {"分组框2", "字符2", "字符2_编辑框", "麦当劳\n肯德基\n家乐福"},
    {"分组框3", "字符3", "字符3_编辑框",
     "要多久\n要多长时间\n远不远？\n打的要多少钱？\n坐公交要多久？\n开车要多久？\n有直达车吗？"},
};

// Status updates from the generation: often enough to look alive, rare enough not to flood the
// GUI thread with a million of them.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

}  // namespace

TitleGeneratorPanel::TitleGeneratorPanel(Shell& window, TitleList& list, TitleListPanel& titles,
                                         QWidget* parent)
    : QWidget(parent), window_(window), list_(list), titles_(titles) {
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("标题格式："), this);
  label->setObjectName(QStringLiteral("标签5"));
  pattern_ = new QLineEdit(QStringLiteral("从【字符1】火车站到【字符2】【字符3】"), this);
  pattern_->setObjectName(QStringLiteral("标题格式_编辑框"));
  top->addWidget(label);
  top->addWidget(pattern_, 1);
  const char* placeholders[3] = {"字符1_按钮", "字符2_按钮", "字符3_按钮"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(QStringLiteral("【字符%1】").arg(i + 1), this);
    b->setObjectName(QString::fromUtf8(placeholders[i]));
    // The pattern box keeps the focus (and with it its selection) while a button is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, b] { InsertAtCaret(pattern_, b->text()); });
    top->addWidget(b);
  }
  layout->addLayout(top);

  auto* lists = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    const WordBox& w = kWordBoxes[i];
    auto* group = new QGroupBox(QString::fromUtf8(w.caption), this);
    group->setObjectName(QString::fromUtf8(w.group));
    auto* gl = new QVBoxLayout(group);
    words_[i] = new QPlainTextEdit(QString::fromUtf8(w.text), group);
    words_[i]->setObjectName(QString::fromUtf8(w.edit));
    gl->addWidget(words_[i]);
    lists->addWidget(group, 1);
  }
  SelectAllOnFirstClick(words_[0]);
  layout->addLayout(lists, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  generate_ = new QPushButton(QStringLiteral("加入标题列表"), this);
  generate_->setObjectName(QStringLiteral("加入标题列表_按钮"));
  connect(generate_, &QPushButton::clicked, this, &TitleGeneratorPanel::StartGeneration);
  bottom->addWidget(generate_);
  layout->addLayout(bottom);
}

void TitleGeneratorPanel::SetCountCaption(size_t rows) {
  // The generator's own format: no blank before 条, one after it.
  titles_.SetCountCaption(QStringLiteral("共：%1条 ").arg(qulonglong(rows)));
}

void TitleGeneratorPanel::StartGeneration() {
  if (generating_) return;
  generating_ = true;
  generate_->setText(QStringLiteral("正在处理"));
  generate_->setEnabled(false);

  TitleGeneratorInput input;
  input.pattern = Utf8(pattern_->text());
  input.words1 = SplitWordList(Utf8(words_[0]->toPlainText()));
  input.words2 = SplitWordList(Utf8(words_[1]->toPlainText()));
  input.words3 = SplitWordList(Utf8(words_[2]->toPlainText()));

  TitleList& list = list_;
  struct Outcome {
    size_t added = 0;
    size_t marked = 0;
  };
  auto outcome = std::make_shared<Outcome>();
  try {
    workers_.Start(
        [this, &list, input = std::move(input), outcome](std::stop_token) {
          const size_t markedBefore = list.TitlesLackingGbk();
          auto last = std::chrono::steady_clock::now();
          outcome->added = GenerateTitles(input, list, [&](size_t rows) {
            auto now = std::chrono::steady_clock::now();
            if (now - last < kProgressEvery) return;
            last = now;
            PostToUi(this, [this, rows] {
              window_.ShowStatus(QStringLiteral("正在生成标题数据：%1条").arg(qulonglong(rows)));
              SetCountCaption(rows);
            });
          });
          const size_t markedNow = list.TitlesLackingGbk();
          outcome->marked = markedNow - std::min(markedBefore, markedNow);
        },
        this, [this, outcome] { GenerationFinished(outcome->added, outcome->marked); });
  } catch (const std::system_error&) {
    GenerationFinished(0, 0);
  }
}

void TitleGeneratorPanel::GenerationFinished(size_t added, size_t marked) {
  const size_t rows = list_.RowCount();
  generating_ = false;
  generate_->setText(QStringLiteral("加入标题"));
  generate_->setEnabled(true);
  // What this press added, apart from what the list already held: a list of 108 after 84 new
  // titles is not "108 generated".
  window_.ShowStatus(QStringLiteral("已生成 %1 条，列表共 %2 条")
                         .arg(qulonglong(added))
                         .arg(qulonglong(rows)) +
                     TitleTableModel::LacksGbkNote(marked));
  SetCountCaption(rows);
}

}  // namespace orvanta::ui

// The content subsystem's process-wide state: the description library, the additional labels,
// the sentence and paragraph pools (whose no-repeat memories live as long as the process), and
// the title list as seen by the expansion. One instance lives for the process.
//
// Thread-safety: every member guards itself; the title source is swapped under a short lock and
// held by each expansion for its duration.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "content/ContentLibrary.h"
#include "content/LabelList.h"
#include "content/Placeholders.h"
#include "content/TextPool.h"
#include "content/TitleSource.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta {

class ContentState {
 public:
  ContentLibrary library;
  LabelList labels;
  TextPool sentences{TextPool::Kind::kSentences};    // text of `tab4_1_edit`
  TextPool paragraphs{TextPool::Kind::kParagraphs};  // text of `tab4_2_edit`

  // The title list behind 【插入标题】 and 【随机标题】 (null: no titles).
  void SetTitleSource(std::shared_ptr<const TitleSource> titles) {
    MutexLock lock(titlesMutex_);
    titles_ = std::move(titles);
  }
  [[nodiscard]] std::shared_ptr<const TitleSource> Titles() const {
    MutexLock lock(titlesMutex_);
    return titles_;
  }

  // One draw from each pool, as 【随机句子】 / 【随机段落】 get it.
  [[nodiscard]] std::string RandomSentence() { return sentences.Draw(); }
  [[nodiscard]] std::string RandomParagraph() { return paragraphs.Draw(); }
  // 1-based piece drawn last from each pool; 0 before the first draw; never reset.
  [[nodiscard]] int LastSentencePick() const { return sentences.LastPick(); }
  [[nodiscard]] int LastParagraphPick() const { return paragraphs.LastPick(); }

  [[nodiscard]] std::string ExpandPlaceholders(std::string_view text) {
    auto titles = Titles();
    return orvanta::ExpandPlaceholders(text, {sentences, paragraphs, labels, titles.get()});
  }
  [[nodiscard]] std::string ChooseDescription(std::string_view kind = "html") {
    auto titles = Titles();
    return orvanta::ChooseDescription(library, {sentences, paragraphs, labels, titles.get()}, kind);
  }

 private:
  mutable Mutex titlesMutex_;
  std::shared_ptr<const TitleSource> titles_ GUARDED_BY(titlesMutex_);
};

}  // namespace orvanta

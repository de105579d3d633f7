#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "content/ContentState.h"

namespace orvanta {
namespace {

// Publishing workers expand descriptions while the GUI edits labels, pools, the library and the
// title list. Run under ThreadSanitizer: any unguarded access is reported.
TEST(ContentConcurrency, ExpansionsWhileEverythingChanges) {
  ContentState st;
  st.sentences.SetText("甲。乙。丙。");
  st.paragraphs.SetText("一\r\n\r\n二");
  (void)st.labels.AddLabel("标", "签");
  for (int i = 0; i < 5; ++i)
    (void)st.library.AddContent("html", "n",
                                "【随机句子】【随机段落】【插入标题】【随机标题】【附加标签,标】");

  std::atomic<bool> stop{false};
  std::atomic<long> expansions{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t) {
    workers.emplace_back([&] {
      while (!stop.load()) {
        std::string d = st.ChooseDescription();
        EXPECT_EQ(d.find("【随机句子】"), std::string::npos);
        expansions.fetch_add(1);
      }
    });
  }
  std::thread editor([&] {
    // The edits must meet expansions under way: on a busy machine the editor could otherwise
    // finish before any reader thread was scheduled.
    while (expansions.load() == 0) std::this_thread::yield();
    for (int i = 0; i < 300; ++i) {
      int id = st.labels.AddLabel("L" + std::to_string(i % 7), "x");
      if (id > 0) (void)st.labels.RemoveLabel(id);
      st.sentences.SetText(i % 2 ? "甲。乙。" : "丙。丁。戊。");
      st.paragraphs.SetText(std::string(i % 3 + 1, 'p'));
      int c = st.library.AddContent("text", "c", "t", 1);
      (void)st.library.SetContentField(st.library.Items()[0].ID, "内容文本", "【随机标题】");
      (void)st.library.ShowContent(c, "edited");
      st.library.SetChoiceMode(i % 2 ? ContentChoiceMode::k指定随机 : ContentChoiceMode::k全部随机);
      if (c > 0) (void)st.library.RemoveContent(c);
      st.SetTitleSource(std::make_shared<VectorTitleSource>(
          std::vector<std::string>{"t" + std::to_string(i)}, i % 2 ? 0 : -1));
    }
    stop.store(true);
  });
  editor.join();
  for (auto& w : workers) w.join();
  EXPECT_GT(expansions.load(), 0);
}

}  // namespace
}  // namespace orvanta

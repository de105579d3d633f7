// ExpandPlaceholders on a 4 KB description holding 20 placeholders of every kind, against a
// sentence pool of 10,000 sentences, a paragraph pool of 2,000 paragraphs and 1,000,000 titles.
// Budget: under 1 ms per expansion.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "content/ContentState.h"

namespace {

using namespace orvanta;

struct World {
  ContentState st;
  std::string description;

  World() {
    std::string pool;
    for (int i = 0; i < 10000; ++i) pool += "这是用来测试的第" + std::to_string(i) + "个句子。";
    st.sentences.SetText(pool);
    pool.clear();
    for (int i = 0; i < 2000; ++i)
      pool += "第" + std::to_string(i) + "段的第一行\r\n第二行内容稍长一些，带有标点。\r\n\r\n";
    st.paragraphs.SetText(pool);
    std::vector<std::string> titles;
    titles.reserve(1000000);
    for (int i = 0; i < 1000000; ++i) titles.push_back("批发优质产品标题编号" + std::to_string(i));
    st.SetTitleSource(std::make_shared<VectorTitleSource>(std::move(titles), 12345));
    for (int i = 0; i < 20; ++i)
      (void)st.labels.AddLabel("标签" + std::to_string(i),
                               "附加标签的文字内容" + std::to_string(i));

    const char* kinds[] = {"【随机句子】", "【随机段落】", "【插入标题】", "【随机标题】"};
    for (int i = 0; i < 20; ++i) {
      description += "<p>产品介绍文字";
      for (const char* k : kinds) description += k;
      description += "【附加标签,标签" + std::to_string(i) + "】</p>\r\n";
    }
    while (description.size() < 4096) description += "填充的描述文字，";
  }
};

World& TheWorld() {
  static World w;
  return w;
}

void BM_ExpandPlaceholders(benchmark::State& state) {
  World& w = TheWorld();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = w.st.ExpandPlaceholders(w.description);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ExpandPlaceholders)->Unit(benchmark::kMicrosecond);

// The pools are split once; a change of the text costs one split at the next draw.
void BM_FirstDrawAfterPoolChange(benchmark::State& state) {
  World& w = TheWorld();
  std::string a = w.st.sentences.Text(), b = a + "再加一句。";
  bool flip = false;
  for (auto _ : state) {
    w.st.sentences.SetText((flip = !flip) ? b : a);
    benchmark::DoNotOptimize(w.st.sentences.Draw());
  }
}
BENCHMARK(BM_FirstDrawAfterPoolChange)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  World& w = TheWorld();
  std::printf("description: %zu bytes\n", w.description.size());
  // One timed figure against the budget, independent of the reporter's format.
  constexpr int kRuns = 2000;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRuns; ++i) benchmark::DoNotOptimize(w.st.ExpandPlaceholders(w.description));
  double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
      kRuns;
  std::printf("ExpandPlaceholders: %.1f us per expansion (budget 1000 us, %.1f%% of budget)\n", us,
              us / 10.0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The publishing engine's own work.
// - BM_ComposeOffer: ComposeOffer + FormEncode for a 40 KB captured body, a 4 KB description and
//   8 pictures (budget: under 100 µs).
// - BM_PublishTick: one publication with the countdown ticks before it (the run's least interval
//   keeps 20 to 30 of them between two publications) over lists of 1,000 and 1,000,000 titles;
//   the time per tick (counter "tick") must not grow with the list (a publishing tick reads one
//   row and moves the selection by one).
// - BM_ReadRejectionReason: the reason of a refused offer read from a 200 KB page whose message
//   comes last (arg 0) and from 1 MB of error elements that never close properly (arg 1); only
//   the first 256 KB are read, so both stay under 10 ms per answer (a worker thread reads it,
//   once per refused offer).
#include <benchmark/benchmark.h>

#include <string>

#include "market/CapturedOfferPost.h"
#include "platform/Clock.h"
#include "publish/OfferComposer.h"
#include "publish/PublishScheduler.h"
#include "publish/PublishTypes.h"
#include "publish/RejectionReason.h"
#include "titles/TitleList.h"

namespace {

using namespace orvanta;

std::string CapturedBody() {
  std::string body =
      "_csrf_token=a1b2c3d4&_widget_data_post_=true&operator=new&categoryId=1031910&";
  body += "subject=%D5%E2%C0%EF%CA%C7%B1%EA%CC%E2%A3%AC%B2%BB%D2%AA%B6%AF&";
  body += "details=%D5%E2%C0%EF%CA%C7%C4%DA%C8%DD%A3%AC%B2%BB%D2%AA%B6%AF&";
  for (int i = 0; body.size() < 40 * 1024; ++i) {
    body += "attr" + std::to_string(i) + "=%C9%FA%B2%FA%B3%A7%BC%D2+" + std::to_string(i) + "&";
  }
  body += "pictureUrl=http%3A%2F%2Fimg%2F0.jpg&pictureUrl=&pictureUrl=&sourceType=offer-post&";
  return body;
}

void BM_ComposeOffer(benchmark::State& state) {
  const std::string captured = CapturedBody();
  OfferParts parts;
  parts.title = "批发优质不锈钢螺丝 M6*20 内六角 包邮 &amp; 现货";
  while (parts.description.size() < 4096) {
    parts.description +=
        "<p>产品详细说明：规格齐全，质量保证 &nbsp; quality screws, 100% tested.</p>\r\n";
  }
  for (int i = 0; i < 8; ++i) {
    parts.pictures.push_back("http://img.china.alibaba.com/img/ibank/2014/" + std::to_string(i) +
                             "/photo_" + std::to_string(i) + ".jpg");
  }
  for (auto _ : state) {
    ComposedOffer offer = ComposeOffer(captured, parts);
    benchmark::DoNotOptimize(offer.body.data());
  }
  state.counters["body_bytes"] = static_cast<double>(captured.size());
}
BENCHMARK(BM_ComposeOffer)->Unit(benchmark::kMicrosecond);

class Host final : public PublishRunHost, public PeriodicTimer {
 public:
  explicit Host(TitleList& titles) : titles_(titles) {}
  RunSettings Settings() override { return {}; }
  bool IsLoggedIn() override { return true; }
  void ShowStatus(const std::string& text) override { benchmark::DoNotOptimize(text.data()); }
  void RunStateChanged(bool) override {}
  void OpenLoginWindow() override {}
  void FocusTitleList() override {}
  bool PrimeOfferForm() override { return false; }
  bool StartWorker(const PublishJob& job) override {
    titles_.SetStatus(job.row, "正在发布");
    ++started;
    // Answered at once: the range's end waits for every answer awaited.
    if (scheduler) scheduler->ReportResult(job, PublishOutcome::kSuccess);
    return true;
  }
  void ShutDownMachine() override {}
  void SetPeriod(int) override {}

  long long started = 0;
  PublishScheduler* scheduler = nullptr;

 private:
  TitleList& titles_;
};

void BM_PublishTick(benchmark::State& state) {
  const size_t rows = static_cast<size_t>(state.range(0));
  TitleList titles;
  std::vector<std::string> text;
  text.reserve(rows);
  for (size_t i = 0; i < rows; ++i) text.push_back("批发优质产品标题编号" + std::to_string(i));
  std::vector<std::string_view> views(text.begin(), text.end());
  titles.AppendTitles(views);
  text.clear();
  PublishTypeList types;
  PublishType type;
  type.发布类型标题 = "供应信息";
  type.发布类型是否选中 = "true";
  types.Add(type);
  CapturedOfferPost captured;
  captured.Set("subject=x&");
  Host host(titles);
  PublishScheduler scheduler(titles, types, captured, host, host, RealClock());
  host.scheduler = &scheduler;
  scheduler.StartRun();
  scheduler.Tick();
  long long ticks = 0;
  for (auto _ : state) {
    if (!scheduler.Running()) {
      state.PauseTiming();
      titles.ClearStatuses();
      // The run leaves its last row selected: a start from there would cover that row alone.
      titles.DeselectAllTitles();
      scheduler.StartRun();
      scheduler.Tick();
      state.ResumeTiming();
    }
    const long long before = host.started;
    while (host.started == before && scheduler.Running()) {
      benchmark::DoNotOptimize(scheduler.Tick());
      ++ticks;
    }
  }
  state.counters["tick"] = benchmark::Counter(
      static_cast<double>(ticks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ticks_per_publication"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PublishTick)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ReadRejectionReason(benchmark::State& state) {
  std::string page;
  if (state.range(0) == 0) {
    page = "<html><head><style>.err{color:#c00}</style></head><body><table>";
    while (page.size() < 200 * 1024) {
      page += "<tr><td class=\"t\"><a href=\"/offer/1.htm\">优质不锈钢螺栓 现货批发</a></td></tr>";
    }
    page += "</table><p class=\"err\">原因：标题信息内容不能为空</p></body></html>";
  } else {
    while (page.size() < 1024 * 1024) page += "<b class=err>x</i>";
  }
  for (auto _ : state) {
    std::string reason = ReadRejectionReason(page);
    benchmark::DoNotOptimize(reason.data());
  }
  state.counters["page_bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BM_ReadRejectionReason)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

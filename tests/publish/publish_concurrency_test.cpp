// Publications racing each other: compositions from many threads read one captured body and
// each posts its own bytes; workers report to the scheduler while the run ticks on.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "content/ContentState.h"
#include "market/CapturedOfferPost.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "publish/PublishScheduler.h"
#include "publish/PublishTypes.h"
#include "publish/PublishWorker.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

class NoTransport final : public HttpTransport {
 public:
  HttpResponse Request(const HttpRequestOptions&) const override { return {}; }
};

TEST(PublishConcurrency, EachCompositionPostsItsOwnTitle) {
  TitleList titles;
  PublishTypeList types;
  ContentState content;
  (void)content.library.AddContent("html", "d", "<p>【插入标题】</p>", 1);
  CapturedOfferPost captured;
  captured.Set("a=1&subject=m&details=m&pictureUrl=p&b=2&");
  NoTransport http;
  PublishContext context{titles,   types, content,
                         captured, http,  [] { return std::vector<std::string>{"u"}; }};
  std::vector<std::thread> threads;
  std::vector<ComposedOffer> offers(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        PublishJob job{1, 0, "title" + std::to_string(t), false, 0};
        offers[t] = SubmitOffer(context, job);
        const std::string want = "subject=title" + std::to_string(t) + "&details=%3Cp%3Etitle" +
                                 std::to_string(t) + "+%3C%2Fp%3E&";
        ASSERT_NE(offers[t].body.find(want), std::string::npos) << offers[t].body;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(captured.Text(), "a=1&subject=m&details=m&pictureUrl=p&b=2&");
}

class ThreadedHost final : public PublishRunHost, public PeriodicTimer {
 public:
  explicit ThreadedHost(TitleList& titles) : titles_(titles) {}
  ~ThreadedHost() override {
    for (std::thread& t : threads_) t.join();
  }
  RunSettings Settings() override {
    RunSettings s;
    // The boxes' lowest: the run's own least interval applies, some 20 to 30 ticks between two
    // publications, and the ticks come as fast as the test can make them.
    s.intervalFrom = s.intervalTo = 0;
    s.retriesPerTitle = 1;
    return s;
  }
  bool IsLoggedIn() override { return true; }
  void ShowStatus(const std::string&) override {}
  void RunStateChanged(bool) override {}
  void OpenLoginWindow() override {}
  void FocusTitleList() override {}
  bool PrimeOfferForm() override { return false; }
  bool StartWorker(const PublishJob& job) override {
    threads_.emplace_back([this, job] {
      const bool ok = job.row % 3 != 0 || job.checkOfferListFirst;
      titles_.SetStatus(job.row, ok ? "发布成功" : "发布失败[原因]:未知！");
      scheduler->ReportResult(job, ok ? PublishOutcome::kSuccess : PublishOutcome::kUncertain);
    });
    return true;
  }
  void ShutDownMachine() override {}
  void SetPeriod(int ms) override { period = ms; }

  PublishScheduler* scheduler = nullptr;
  int period = 0;

 private:
  TitleList& titles_;
  std::vector<std::thread> threads_;
};

TEST(PublishConcurrency, WorkersReportWhileTheRunTicks) {
  TitleList titles;
  for (int i = 0; i < 60; ++i) titles.AppendTitle("t" + std::to_string(i));
  PublishTypeList types;
  PublishType type;
  type.发布类型是否选中 = "true";
  types.Add(type);
  CapturedOfferPost captured;
  captured.Set("subject=x&");
  ThreadedHost host(titles);
  PublishScheduler scheduler(titles, types, captured, host, host, RealClock());
  host.scheduler = &scheduler;
  scheduler.StartRun();
  for (int i = 0; i < 100000 && host.period > 0; ++i) {
    scheduler.Tick();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  EXPECT_FALSE(scheduler.Running());
  for (size_t i = 0; i < 60; ++i) EXPECT_EQ(titles.Row(i)->status, "发布成功") << i;
}

}  // namespace
}  // namespace orvanta

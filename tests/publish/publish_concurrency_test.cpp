// Publications racing each other: compositions from many threads read one captured body and
// each posts its own bytes; workers report to the scheduler while the run ticks on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "content/ContentState.h"
#include "market/CapturedOfferPost.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/Random.h"
#include "publish/OfferPreview.h"
#include "publish/PublishScheduler.h"
#include "publish/PublishTypes.h"
#include "publish/PublishWorker.h"
#include "titles/TitleList.h"

namespace orvanta {
namespace {

// Runs the publishing code on several threads at once. In the first two tests threads compose
// offers from one shared PublishContext, over a transport that answers with an empty response, and
// the composed bodies are compared as text. In the third the main thread ticks the scheduler while
// ThreadedHost starts one thread per job, and those threads write row statuses and report back.
// The composing threads are joined before their results are read.
class NoTransport final : public HttpTransport {
 public:
  HttpResponse Request(const HttpRequestOptions&) const override { return {}; }
};

TEST(PublishConcurrency, PreviewsWithOneSeedAgreeWhateverOtherThreadsDraw) {
  TitleList titles;
  titles.AppendTitle("样品");
  PublishTypeList types;
  PublishType type;
  type.发布类型标题 = "供应信息";
  type.发布类型POST地址 = "http://offer.1688.com/post";
  types.Add(type);
  ContentState content;
  for (int i = 0; i < 4; ++i) {
    (void)content.library.AddContent("html", "d" + std::to_string(i),
                                     "<p>【插入标题】" + std::to_string(i) + "【随机句子】</p>", 1);
  }
  content.sentences.SetText("甲。乙。丙。丁。戊。");
  CapturedOfferPost captured;
  captured.Set("subject=m&details=m&");
  NoTransport http;
  PublishContext context{
      titles,  types,
      content, captured,
      http,    [] {
                           return std::vector<std::string>{"u" + std::to_string(RandomBetween(1, 9))}; }};
  const NextRow next{0, 0};
  const std::string expected = PreviewOffer(context, next, 1, 77).body;
  std::atomic<bool> done{false};
  // Draws from the process-wide generator meanwhile, as the GUI thread's interval does.
  std::thread noise([&] {
    while (!done) (void)RandomBetween(0, 1000);
  });
  std::vector<std::thread> threads;
  // One slot per thread, so the writers need no lock; the slots are read only after the joins.
  std::vector<std::string> bodies(6);
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 30; ++i) {
        bodies[t] = PreviewOffer(context, next, 1, 77).body;
        // Stopping at the first mismatch keeps the differing body in its slot, where the final
        // check sees it; another round would overwrite it.
        if (bodies[t] != expected) return;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // Set after the composing threads have ended, so the noise lasts as long as they do, and before
  // the join, which would otherwise never return.
  done = true;
  noise.join();
  for (const std::string& body : bodies) EXPECT_EQ(body, expected);
  EXPECT_EQ(content.LastSentencePick(), 0);  // the previews drew from copies
}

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
        // For thread 3 this is subject=title3&details=%3Cp%3Etitle3+%3C%2Fp%3E&: the title stands
        // in both fields, and the plus is the encoded space that follows the inserted title.
        const std::string want = "subject=title" + std::to_string(t) + "&details=%3Cp%3Etitle" +
                                 std::to_string(t) + "+%3C%2Fp%3E&";
        // In a lambda ASSERT returns from the lambda only, so a mismatch ends this thread and the
        // others go on.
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
      // Rows 0, 3, 6 and so on are uncertain at first and succeed on the retry, which carries the
      // offer list check.
      const bool ok = job.row % 3 != 0 || job.checkOfferListFirst;
      // Written before the report, because the last report lets the run end and the test then
      // reads the statuses.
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
  // Scheduler and host need each other: the constructor takes the host, so the pointer back is set
  // afterwards, before a job can start.
  host.scheduler = &scheduler;
  scheduler.StartRun();
  // A period of 0 means the run has stopped its timer. The bound makes a run that never ends fail
  // the check below instead of hanging.
  for (int i = 0; i < 100000 && host.period > 0; ++i) {
    scheduler.Tick();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  EXPECT_FALSE(scheduler.Running());
  for (size_t i = 0; i < 60; ++i) EXPECT_EQ(titles.Row(i)->status, "发布成功") << i;
}

}  // namespace
}  // namespace orvanta

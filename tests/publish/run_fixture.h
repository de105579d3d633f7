// The fixture of the timed-run tests: the scheduler driven by a fake timer and a fake clock, with
// the test itself as the run's host. Each step advances the clock by the timer's period and
// ticks, so "31 s apart" is exact and no test sleeps.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "market/CapturedOfferPost.h"
#include "platform/Random.h"
#include "publish/PublishScheduler.h"
#include "publish/PublishTypes.h"
#include "support/FakeClock.h"
#include "titles/TitleList.h"

namespace orvanta::publish_test {

using namespace std::chrono_literals;

struct Started {
  PublishJob job;
  long long atMs;
  PublishOutcome outcome = PublishOutcome::kSuccess;
};

class FakeTimer final : public PeriodicTimer {
 public:
  void SetPeriod(int ms) override { period = ms; }
  int period = 0;
};

class Run : public ::testing::Test, public PublishRunHost {
 protected:
  Run() : scheduler(titles, types, captured, *this, timer, clock) {
    PublishType type;
    type.发布类型标题 = "供应信息";
    type.发布类型是否选中 = "true";
    type.发布类型POST地址 = "http://offer.1688.com/post";
    types.Add(type);
    captured.Set("subject=x&details=y&");
  }

  void AddRows(int n) {
    for (int i = 0; i < n; ++i) titles.AppendTitle("title " + std::to_string(i));
  }
  long long NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now().time_since_epoch())
        .count();
  }
  // Ticks until the timer is off (or the bound), advancing the clock by each period first.
  void Drive(std::chrono::seconds bound = 3600s) {
    const long long end = NowMs() + bound.count() * 1000;
    while (timer.period > 0 && NowMs() < end) {
      clock.Advance(std::chrono::milliseconds(timer.period));
      scheduler.Tick();
    }
  }
  std::vector<size_t> StartedRows() const {
    std::vector<size_t> rows;
    for (const Started& s : started) rows.push_back(s.job.row);
    return rows;
  }

  // PublishRunHost
  RunSettings Settings() override { return settings; }
  bool IsLoggedIn() override { return loggedIn; }
  void ShowStatus(const std::string& text) override { statuses.push_back(text); }
  void RunStateChanged(bool running) override { runState.push_back(running); }
  void OpenLoginWindow() override { ++loginWindows; }
  void FocusTitleList() override {}
  bool PrimeOfferForm() override { return formShown; }
  bool StartWorker(const PublishJob& job) override {
    started.push_back({job, NowMs()});
    PublishOutcome outcome = PublishOutcome::kSuccess;
    if (outcomes.count(job.row) && !outcomes[job.row].empty()) {
      outcome = outcomes[job.row].front();
      outcomes[job.row].erase(outcomes[job.row].begin());
    }
    started.back().outcome = outcome;
    titles.SetStatus(job.row, outcome == PublishOutcome::kSuccess      ? "发布成功"
                              : outcome == PublishOutcome::kSignInLost   ? kRowPausedSignIn
                              : outcome == PublishOutcome::kVerification ? kRowPausedVerification
                              : outcome == PublishOutcome::kSkipped      ? "已跳过：30天内已发布"
                                                                          : "发布失败[原因]:未知！");
    if (!holdAnswers) scheduler.ReportResult(job, outcome);
    return true;
  }
  void ShutDownMachine() override { shutDownAtMs.push_back(NowMs()); }

  testing::FakeClock clock;
  FakeTimer timer;
  TitleList titles;
  PublishTypeList types;
  CapturedOfferPost captured;
  PublishScheduler scheduler;
  RunSettings settings;
  ScopedRandomSeed seed{7};

  bool loggedIn = true;
  bool formShown = false;
  bool holdAnswers = false;
  std::vector<std::string> statuses;
  std::vector<bool> runState;
  int loginWindows = 0;
  std::vector<Started> started;
  std::map<size_t, std::vector<PublishOutcome>> outcomes;
  std::vector<long long> shutDownAtMs;
};

}  // namespace orvanta::publish_test

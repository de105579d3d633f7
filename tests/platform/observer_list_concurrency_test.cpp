#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ObserverList.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

// The subscriber's owner may go away as soon as its handle is reset, even while another thread
// is inside its callback: the reset waits for that call to return.
TEST(ObserverListConcurrency, RemovalWaitsForTheRunningCall) {
  ObserverList<int> list;
  auto owned = std::make_unique<int>(0);
  std::atomic<bool> inside{false}, release{false}, resetDone{false};
  ObserverHandle handle = list.Add([&, target = owned.get()](const int& n) {
    inside = true;
    while (!release) std::this_thread::yield();
    *target = n;  // touches the subscriber's state late in the call
  });
  std::jthread notifier([&] { list.Notify(5); });
  while (!inside) std::this_thread::yield();
  std::jthread remover([&] {
    handle.Reset();
    resetDone = true;
  });
  // Nothing can be observed to happen here, by design: the reset must still be blocked.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(resetDone);
  release = true;
  remover.join();
  EXPECT_EQ(*owned, 5);
  owned.reset();  // safe now; under ThreadSanitizer a late write would be reported
  list.Notify(6);
}

// Threads notify while others subscribe and unsubscribe short-lived owners. Every callback
// writes to its owner's heap state, which is freed right after the reset: a call running past
// its removal would be a use after free. Deliveries are serialised, so no two calls overlap.
TEST(ObserverListConcurrency, NotifyingWhileSubscribersComeAndGo) {
  ObserverList<int> list;
  std::atomic<int> running{0}, overlaps{0};
  std::atomic<bool> stop{false};
  std::vector<std::jthread> notifiers;
  for (int t = 0; t < 3; ++t)
    notifiers.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) list.Notify(t * 1000000 + i);
    });
  std::vector<std::jthread> subscribers;
  for (int t = 0; t < 2; ++t)
    subscribers.emplace_back([&] {
      for (int round = 0; round < 200; ++round) {
        auto state = std::make_unique<std::vector<int>>();
        ObserverHandle handle = list.Add([&, s = state.get()](const int& n) {
          if (running.fetch_add(1) != 0) overlaps.fetch_add(1);
          s->push_back(n);
          running.fetch_sub(1);
        });
        if (round % 3 == 0) std::this_thread::yield();
        handle.Reset();
        state.reset();
      }
    });
  subscribers.clear();  // joins
  stop = true;
  notifiers.clear();
  EXPECT_EQ(overlaps.load(), 0);
}

}  // namespace
}  // namespace orvanta

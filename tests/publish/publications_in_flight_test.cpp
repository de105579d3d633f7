// Waiting for a stopped run's last publications: the wait ends when the last one ends, when its
// bound passes, or when the waiter is asked to stop (a newer load replaces the one waiting).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "publish/PublicationsInFlight.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

TEST(PublicationsInFlight, WaitEndsWithTheLastPublicationItsBoundOrAStop) {
  PublicationsInFlight inFlight;
  EXPECT_TRUE(inFlight.WaitIdle(0ms));

  inFlight.Begin();
  inFlight.Begin();
  std::jthread finisher([&] {
    std::this_thread::sleep_for(20ms);
    inFlight.End();
    std::this_thread::sleep_for(20ms);
    inFlight.End();
  });
  EXPECT_TRUE(inFlight.WaitIdle(60s));
  EXPECT_EQ(inFlight.Count(), 0);

  inFlight.Begin();
  EXPECT_FALSE(inFlight.WaitIdle(10ms));
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
  });
  EXPECT_FALSE(inFlight.WaitIdle(60s, stop.get_token()));
  inFlight.End();
  inFlight.End();  // an extra end never drives the count below zero
  EXPECT_EQ(inFlight.Count(), 0);
}

}  // namespace
}  // namespace orvanta

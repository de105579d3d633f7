#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ObserverList.h"

namespace orvanta {
namespace {

TEST(ObserverList, HandlesDecideWhoHears) {
  std::vector<std::string> heard;
  auto list = std::make_unique<ObserverList<int>>();
  ObserverHandle a = list->Add([&](const int& n) { heard.push_back("a" + std::to_string(n)); });
  std::optional<ObserverHandle> b =
      list->Add([&](const int& n) { heard.push_back("b" + std::to_string(n)); });
  list->Notify(1);

  ObserverHandle moved = std::move(a);  // the subscription goes with the handle
  a.Reset();                            // an emptied handle removes nothing
  list->Notify(2);
  b.reset();  // destroying the handle unsubscribes
  list->Notify(3);
  moved.Reset();
  list->Notify(4);
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2", "b2", "a3"}));

  ObserverHandle outliving = list->Add([](const int&) {});
  list.reset();
  outliving.Reset();  // the list is gone: nothing to do, nothing to crash
}

// What observers may do to the list from inside a notification, in one run of them:
//   first:  removes `third` (still due in this notification) and adds `late`
//   second: removes itself, and changes the model again (a nested notification)
TEST(ObserverList, ObserversMayChangeTheListWhileTheyAreCalled) {
  ObserverList<int> list;
  std::vector<std::string> heard;
  ObserverHandle second, third, late;
  bool once = true;
  ObserverHandle first = list.Add([&](const int& n) {
    heard.push_back("first" + std::to_string(n));
    if (n != 1) return;
    third.Reset();
    late = list.Add([&](const int& m) { heard.push_back("late" + std::to_string(m)); });
  });
  second = list.Add([&](const int& n) {
    heard.push_back("second" + std::to_string(n));
    if (!once) return;
    once = false;
    second.Reset();
    list.Notify(n * 10);  // delivered in place, before the outer notification goes on
  });
  third = list.Add([&](const int& n) { heard.push_back("third" + std::to_string(n)); });

  list.Notify(1);
  list.Notify(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"first1", "second1", "first10", "late10", "first2",
                                             "late2"}));
}

// A removed callback lets go of what it captured once it is no longer running, so a subscriber
// that removes itself from its own call finishes that call with its captures intact.
TEST(ObserverList, ACallbackIsReleasedWhenItsLastCallEnds) {
  ObserverList<> list;
  auto captured = std::make_shared<int>(7);
  std::weak_ptr<int> watch = captured;
  ObserverHandle self;
  int seen = 0;
  self = list.Add([&, captured] {
    self.Reset();
    seen = *captured;  // still alive: the call is under way
  });
  captured.reset();
  list.Notify();
  EXPECT_EQ(seen, 7);
  EXPECT_TRUE(watch.expired());

  auto other = std::make_shared<int>(1);
  watch = other;
  ObserverHandle idle = list.Add([other] {});
  other.reset();
  idle.Reset();  // not running: released at once
  EXPECT_TRUE(watch.expired());
}

TEST(ObserverList, AThrowingObserverLeavesTheListUsable) {
  ObserverList<> list;
  int calls = 0;
  ObserverHandle thrower = list.Add([&] {
    ++calls;
    throw std::runtime_error("observer failed");
  });
  EXPECT_THROW(list.Notify(), std::runtime_error);
  thrower.Reset();  // would wait forever if the failed call still counted as running
  list.Notify();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace orvanta

/*
 * Checks that notifiers call listeners synchronously in the order added, and that listeners may
 * remove, add or destroy during a pass; calls are logged in locals captured by reference.
 */
#include "toolkit/async/change_notifier.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

struct Counter : tk::ChangeNotifier {
  int value = 0;
  void increment() {
    ++value;
    notifyListeners();
  }
};

TEST(ChangeNotifier, ListenersAreToldSynchronouslyInOrder) {
  Counter c;
  std::vector<std::string> log;
  c.addListener([&] { log.push_back("a" + std::to_string(c.value)); });
  c.addListener([&] { log.push_back("b" + std::to_string(c.value)); });
  c.increment();
  EXPECT_THAT(log, ElementsAre("a1", "b1"));
}

TEST(ChangeNotifier, RemovingListenersDuringNotificationIsSafe) {
  Counter c;
  std::vector<std::string> log;
  // Both ids are declared before the lambdas because the first listener reads them by reference,
  // and the second id is assigned only after that listener exists.
  tk::ChangeNotifier::ListenerId second = 0;
  tk::ChangeNotifier::ListenerId first = 0;
  first = c.addListener([&] {
    log.push_back("first");
    c.removeListener(first);   // itself
    c.removeListener(second);  // one not yet called
    c.addListener([&] { log.push_back("added"); });
  });
  second = c.addListener([&] { log.push_back("second"); });
  // This pass logs only "first": the second listener is removed before its turn and the added one
  // waits for the next pass.
  c.increment();
  c.increment();
  EXPECT_THAT(log, ElementsAre("first", "added"));
}

TEST(ChangeNotifier, AListenerMayDestroyTheNotifier) {
  auto c = std::make_unique<Counter>();
  int calls = 0;
  c->addListener([&] {
    ++calls;
    c.reset();
  });
  // Never runs, since the listener before it destroys the notifier mid-pass, so calls stays at 1.
  c->addListener([&] { ++calls; });
  c->increment();
  EXPECT_EQ(calls, 1);
}

TEST(ChangeNotifier, ScopedListenerAndDispose) {
  Counter c;
  int calls = 0;
  {
    tk::ScopedListener l(c, [&] { ++calls; });
    c.increment();
  }
  c.increment();
  EXPECT_EQ(calls, 1);
  c.addListener([&] { ++calls; });
  c.dispose();
  c.increment();
  EXPECT_EQ(calls, 1);
}

TEST(ValueNotifier, NotifiesOnlyOnChange) {
  tk::ValueNotifier<std::string> v("a");
  int calls = 0;
  v.addListener([&] { ++calls; });
  // Equal to the current value, so only the change to "b" is counted.
  v.setValue("a");
  v.setValue("b");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(v.value(), "b");
}

}  // namespace

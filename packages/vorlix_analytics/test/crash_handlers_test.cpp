/*
 * Checks how CrashHandlers puts a report callback in front of the error handlers already set on a
 * widgets binding and an event loop. The tests set any earlier handlers first, install, raise
 * errors through the binding or the loop, and compare what was called. The callbacks write to the
 * shared `order` list, so its text shows both who was called and in what sequence.
 */
#include "packages/vorlix_analytics/src/crash_handlers.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace vorlix {
namespace {

// The member order matters: the loop is built on the clock and the binding on the loop, and
// `handlers`, declared last, is destroyed before all of them.
struct CrashHandlersTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::WidgetsBinding binding{loop};
  std::vector<std::string> order;
  CrashHandlers handlers;

  // Makes a callback that records "<name>: <error text>", which tells the SDK's entries from the
  // app's.
  CrashReport report(std::string name) {
    return [this, name = std::move(name)](std::exception_ptr error, const tk::StackTrace&) {
      order.push_back(name + ": " + tk::describeException(error));
    };
  }
  static std::exception_ptr error(const char* text) { return std::make_exception_ptr(std::runtime_error(text)); }
};

TEST_F(CrashHandlersTest, TheReportComesFirstThenTheEarlierHandlers) {
  binding.setErrorHandler([this](const tk::ErrorDetails& details) {
    order.push_back("app binding: " + tk::describeException(details.exception));
  });
  loop.setUncaughtErrorHandler([this](std::exception_ptr e, const tk::StackTrace&) {
    order.push_back("app loop: " + tk::describeException(e));
    return false;
  });
  ASSERT_TRUE(handlers.install(report("sdk"), &binding, &loop));

  binding.reportError(error("build"));
  // The handler is called directly because its return value is what counts: the app's false must
  // come through the SDK's wrapper.
  EXPECT_FALSE(loop.uncaughtErrorHandler()(error("task"), tk::StackTrace()));  // the earlier answer passes
  EXPECT_EQ(order, (std::vector<std::string>{"sdk: build", "app binding: build", "sdk: task", "app loop: task"}));
}

TEST_F(CrashHandlersTest, InstallsOnceAndReportsOnce) {
  ASSERT_TRUE(handlers.install(report("first"), &binding, &loop));
  // The refused install must leave the first callback in place, so "second" never shows up in
  // `order`.
  EXPECT_FALSE(handlers.install(report("second"), &binding, &loop));
  loop.reportUncaught(error("once"));
  EXPECT_EQ(order, std::vector<std::string>{"first: once"});
}

TEST_F(CrashHandlersTest, WithoutEarlierHandlersTheLoopAnswersHandledAndTheBindingDoesNotReportTwice) {
  ASSERT_TRUE(handlers.install(report("sdk"), &binding, &loop));
  EXPECT_TRUE(loop.uncaughtErrorHandler()(error("task"), tk::StackTrace()));
  // With no handler of its own, the binding's error could go on to the loop, whose handler is now
  // the SDK's. A second "sdk: build" would show that it did.
  binding.reportError(error("build"));
  EXPECT_EQ(order, (std::vector<std::string>{"sdk: task", "sdk: build"}));
}

TEST_F(CrashHandlersTest, ABindingErrorWithoutABindingHandlerGoesOnToTheLoopsEarlierHandler) {
  // Set before install(), so it counts as the earlier handler. It returns nothing, unlike the bool
  // form used above.
  loop.setUncaughtErrorHandler([this](std::exception_ptr e) { order.push_back("app loop: " + tk::describeException(e)); });
  ASSERT_TRUE(handlers.install(report("sdk"), &binding, &loop));
  binding.reportError(error("layout"));
  EXPECT_EQ(order, (std::vector<std::string>{"sdk: layout", "app loop: layout"}));
}

TEST_F(CrashHandlersTest, AThrowingReportIsSwallowed) {
  binding.setErrorHandler([this](std::exception_ptr e) { order.push_back("app binding: " + tk::describeException(e)); });
  ASSERT_TRUE(handlers.install([](std::exception_ptr, const tk::StackTrace&) { throw std::logic_error("sdk broke"); },
                               &binding, &loop));
  // The throw from the report must neither escape nor stop the chain: the app's handler still
  // runs, and the loop still answers handled.
  EXPECT_NO_THROW(binding.reportError(error("paint")));
  EXPECT_TRUE(loop.uncaughtErrorHandler()(error("task"), tk::StackTrace()));
  EXPECT_EQ(order, std::vector<std::string>{"app binding: paint"});
}

TEST_F(CrashHandlersTest, TheReportGetsTheStackOfTheReportingCall) {
  std::string stack;
  ASSERT_TRUE(handlers.install([&](std::exception_ptr, const tk::StackTrace& trace) { stack = trace.toString(); },
                               &binding, &loop));
  binding.reportError(error("build"));
  // The trace must contain this test file, where reportError() was called.
  EXPECT_NE(stack.find("package:vorlix_analytics/test/crash_handlers_test.cpp"), std::string::npos) << stack;
}

}  // namespace
}  // namespace vorlix

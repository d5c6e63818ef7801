/*
 * Checks how coroutines returning tk::Future start, suspend, resume, fail and get destroyed. Most
 * tests hold a coroutine at a Completer's future, complete it, and call loop.runUntilIdle() so the
 * queued resumption runs before the result is read. Time comes from a FakeClock, so delays pass
 * only when a test advances it. Errors that nobody looked at end up in the fixture's `uncaught`
 * list, which tests compare with the errors they expected to be handled.
 */
#include "toolkit/async/future.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/delay.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/async/when_all.hpp"

using namespace std::chrono_literals;
using ::testing::ElementsAre;

namespace {

struct Fixture : ::testing::Test {
  // Declared before the loop because the loop is built from it and, as members die in reverse
  // order, must also go first.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::vector<std::string> uncaught;

  Fixture() {
    loop.setUncaughtErrorHandler([this](std::exception_ptr e) {
      try {
        // An exception_ptr gives no access to its text, so it is rethrown and caught to read
        // what().
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        uncaught.emplace_back(ex.what());
      }
    });
  }
};

using FutureTest = Fixture;

tk::Future<int> addLater(std::vector<std::string>& log, tk::Future<int> input) {
  log.push_back("before await");
  const int v = co_await input;
  log.push_back("after await");
  co_return v + 1;
}

TEST_F(FutureTest, RunsSynchronouslyUpToTheFirstAwait) {
  std::vector<std::string> log;
  tk::Completer<int> input;
  auto result = addLater(log, input.future());
  EXPECT_THAT(log, ElementsAre("before await"));
  EXPECT_FALSE(result.isDone());

  input.complete(41);
  EXPECT_THAT(log, ElementsAre("before await"));  // resumes on the loop, not inside complete()
  loop.runUntilIdle();
  EXPECT_THAT(log, ElementsAre("before await", "after await"));
  EXPECT_EQ(result.get(), 42);
}

// The loop is not run here, so get() has a value only if the coroutine went straight through the
// await to its co_return.
TEST_F(FutureTest, AwaitingADoneFutureDoesNotSuspend) {
  std::vector<std::string> log;
  auto result = addLater(log, tk::Future<int>::value(1));
  EXPECT_EQ(result.get(), 2);
}

tk::Future<void> failAfter(tk::Future<void> gate) {
  co_await gate;
  throw std::runtime_error("inner failed");
}

tk::Future<std::string> catchInner(tk::Future<void> gate) {
  try {
    co_await failAfter(std::move(gate));
  } catch (const std::runtime_error& e) {
    co_return std::string("caught: ") + e.what();
  }
  co_return "not thrown";
}

TEST_F(FutureTest, ExceptionsCrossAwait) {
  tk::Completer<void> gate;
  auto result = catchInner(gate.future());
  gate.complete();
  loop.runUntilIdle();
  EXPECT_EQ(result.get(), "caught: inner failed");
  EXPECT_TRUE(uncaught.empty());
}

// All three coroutines fail on the same gate. The spawned and the dropped one are reported, while
// the error in `kept` stays with its handle, so two entries are expected rather than three.
TEST_F(FutureTest, UnawaitedErrorsReachTheUncaughtHandler) {
  tk::Completer<void> gate;
  tk::spawn(failAfter(gate.future()));  // explicitly fire and forget
  {
    // The handle dies while the coroutine is still suspended. The gate's completer is alive, so
    // the coroutine still resumes later and throws with no one holding its future.
    auto dropped = failAfter(gate.future());  // dropped without anyone looking
  }
  auto kept = failAfter(gate.future());  // kept and looked at: handled
  gate.complete();
  loop.runUntilIdle();
  EXPECT_THROW(kept.get(), std::runtime_error);
  EXPECT_THAT(uncaught, ElementsAre("inner failed", "inner failed"));
}

TEST_F(FutureTest, ErrorThrownBeforeTheFirstAwaitIsAFutureError) {
  auto f = []() -> tk::Future<int> {
    throw std::invalid_argument("bad input");
    // Never reached, but it makes the lambda a coroutine. Without it the throw would leave the
    // call itself instead of being stored in the future.
    co_return 0;
  }();
  ASSERT_TRUE(f.hasError());
  EXPECT_THROW(f.get(), std::invalid_argument);
}

TEST_F(FutureTest, CompleterCompletesOnce) {
  tk::Completer<std::string> c;
  c.complete("first");
  EXPECT_THROW(c.complete("second"), tk::FutureAlreadyCompleted);
  EXPECT_THROW(c.completeError(std::runtime_error("x")), tk::FutureAlreadyCompleted);
  EXPECT_EQ(c.future().get(), "first");
}

// Each coroutine awaits the same future twice, first while it is pending and then when it is done,
// so "ab" must be readable repeatedly and give "abab" in both.
TEST_F(FutureTest, EveryCopyAndEveryAwaiterSeesTheValue) {
  tk::Completer<std::string> c;
  auto twice = [](tk::Future<std::string> f) -> tk::Future<std::string> {
    auto a = co_await f;
    auto b = co_await f;
    co_return a + b;
  };
  auto r1 = twice(c.future());
  auto r2 = twice(c.future());
  c.complete("ab");
  loop.runUntilIdle();
  EXPECT_EQ(r1.get(), "abab");
  EXPECT_EQ(r2.get(), "abab");
}

// The owner of a coroutine may die while it waits: the coroutine holds only a weak
// reference and checks it after every await, as screens check `mounted`.
struct Owner : std::enable_shared_from_this<Owner> {
  std::vector<int> values;
  tk::Future<void> load(tk::Future<int> source) {
    // Taken before the await, while `this` is certainly alive. The object must be owned by a
    // shared_ptr, otherwise the weak reference is empty and the value is dropped.
    std::weak_ptr<Owner> weak = weak_from_this();
    const int v = co_await source;
    if (auto self = weak.lock()) self->values.push_back(v);
  }
};

TEST_F(FutureTest, ACoroutineWhoseOwnerDiedDoesNotTouchIt) {
  tk::Completer<int> source;
  auto owner = std::make_shared<Owner>();
  auto done = owner->load(source.future());
  // Drops the only strong reference while load() is suspended. The coroutine still runs to its
  // end, so `done` completes although 7 is stored nowhere.
  owner.reset();
  source.complete(7);
  loop.runUntilIdle();  // ASan reports a use after free if the coroutine touched it
  EXPECT_TRUE(done.isDone());
}

// As a local of a coroutine it reports the end of the frame, whether that finished or was
// destroyed while suspended. The flag must outlive the frame.
struct DestructionProbe {
  bool* destroyed;
  ~DestructionProbe() { *destroyed = true; }
};

tk::Future<int> waitWithProbe(tk::Future<int> f, bool* destroyed) {
  DestructionProbe probe{destroyed};
  co_return co_await f;
}

tk::Future<int> waitOnWaiter(tk::Future<int> f, bool* destroyed) {
  DestructionProbe probe{destroyed};
  // `destroyed` must point to two flags: this frame sets the first and the inner one the second.
  co_return co_await waitWithProbe(std::move(f), destroyed + 1);
}

TEST_F(FutureTest, AnAbandonedFutureDestroysItsWaitersInsteadOfLeakingThem) {
  bool destroyed[2] = {false, false};
  // Lives outside the block so that the outer future survives the completer; holding a result
  // handle must not keep the suspended frames alive.
  std::optional<tk::Future<int>> outer;
  {
    tk::Completer<int> never;
    outer = waitOnWaiter(never.future(), destroyed);
    EXPECT_FALSE(destroyed[0] || destroyed[1]);
  }  // the last completer is gone: nobody can resume the chain
  EXPECT_TRUE(destroyed[0]);
  EXPECT_TRUE(destroyed[1]);
  EXPECT_FALSE(outer->isDone());
}

TEST_F(FutureTest, LoopShutdownReleasesSuspendedCoroutines) {
  bool destroyed[2] = {false, false};
  {
    tk::FakeClock c2;
    tk::EventLoop inner(c2);
    // The flag is passed as a parameter, not captured: the closure is a temporary that dies at the
    // end of this statement, while the coroutine frame keeps its own copy of the parameter.
    auto f = [](bool* d) -> tk::Future<int> {
      DestructionProbe probe{d};
      // Neither clock is advanced, so the hour never passes and only the end of the block can
      // release the two coroutines.
      co_await tk::delay(1h);
      co_return 1;
    }(&destroyed[0]);
    auto g = waitWithProbe(f, &destroyed[1]);
  }
  EXPECT_TRUE(destroyed[0]);  // LeakSanitizer checks the frames went too
  EXPECT_TRUE(destroyed[1]);
}

TEST_F(FutureTest, DelayCompletesAfterItsDuration) {
  auto f = tk::delay(3s);
  clock.advance(2999ms);
  EXPECT_FALSE(f.isDone());
  clock.advance(1ms);
  EXPECT_TRUE(f.isDone());
}

TEST_F(FutureTest, WhenAllKeepsOrderAndRaisesTheFirstErrorInOrder) {
  tk::Completer<int> a, b, c;
  auto all = tk::whenAll(std::vector<tk::Future<int>>{a.future(), b.future(), c.future()});
  c.complete(3);
  a.complete(1);
  loop.runUntilIdle();
  // whenAll awaits its inputs one after another, so it is still waiting at `b` although `c` and
  // `a` are done.
  EXPECT_FALSE(all.isDone());
  b.complete(2);
  loop.runUntilIdle();
  EXPECT_EQ(all.get(), (std::vector<int>{1, 2, 3}));

  tk::Completer<int> d, e;
  auto failing = tk::whenAll(std::vector<tk::Future<int>>{d.future(), e.future()});
  // Fails earlier in time but stands second in the list, so the error from `d` must win.
  e.completeError(std::runtime_error("second"));
  d.completeError(std::runtime_error("first"));
  loop.runUntilIdle();
  try {
    failing.get();
    FAIL() << "expected an error";
  } catch (const std::runtime_error& err) {
    EXPECT_STREQ(err.what(), "first");
  }
  EXPECT_TRUE(uncaught.empty());  // the other error counts as handled
}

TEST_F(FutureTest, WhenAllOfMixedTypes) {
  tk::Completer<std::string> name;
  auto all = tk::whenAll(tk::delay(1s), name.future(), tk::Future<int>::value(5));
  name.complete("x");
  clock.advance(1s);
  // The void future still takes a place in the tuple, as a detail::Unit, hence three names for
  // three inputs.
  const auto& [unit, n, five] = all.get();
  (void)unit;
  EXPECT_EQ(n, "x");
  EXPECT_EQ(five, 5);
}

}  // namespace

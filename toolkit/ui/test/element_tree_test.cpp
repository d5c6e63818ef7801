/*
 * Checks how elements, states and frames live together: state kept across rebuilds and moves,
 * frame callbacks, coroutines that finish late, and a widget that fails to start. Small stateful
 * widgets act as probes. They point to a log, an event list or a completer owned by the test, and
 * their states write to it or wait on it. Logs and event lists are declared before the tester, so
 * they still exist when the tree is torn down.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

using ::testing::ElementsAre;
using tk::testing::WidgetTester;
namespace find = tk::find;

namespace {

// Records the lifecycle of its states into a shared log.
struct Log {
  std::vector<std::string> lines;
};

class Probe final : public tk::StatefulWidget {
 public:
  Probe(std::string label, Log& log) : _label(std::move(label)), _log(&log) {}
  const std::string& label() const { return _label; }
  Log& log() const { return *_log; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::string _label;
  // Not owned, and never null, since it is taken from a reference.
  Log* _log;
};

// The label comes from the widget and the counter from the state, so a text such as "b:1" tells
// both which widget is current and whether the state was kept.
class ProbeState final : public tk::State<Probe> {
 public:
  int counter = 0;
  // The counter changes inside setState, so the change cannot go without a request to rebuild.
  void bump() { setState([&] { ++counter; }); }

 protected:
  void initState() override { widget().log().lines.push_back("init " + widget().label()); }
  // When this runs, widget() is already the new widget and the replaced one is passed in, which
  // gives lines like "update a->b".
  void didUpdateWidget(const Probe& old) override {
    widget().log().lines.push_back("update " + old.label() + "->" + widget().label());
  }
  // Relies on widget() still being available during dispose.
  void dispose() override { widget().log().lines.push_back("dispose " + widget().label()); }
  tk::WidgetPtr build(tk::BuildContext&) override {
    return tk::Text(widget().label() + ":" + std::to_string(counter));
  }
};

std::shared_ptr<tk::StateBase> Probe::createState() const { return std::make_shared<ProbeState>(); }

TEST(ElementTree, StateSurvivesRebuildAndIsDisposedOnceWhenRemoved) {
  Log log;
  WidgetTester tester;
  tester.pumpWidget(tk::Column({Probe("a", log)}));
  tester.state<ProbeState>(find::byType<Probe>()).bump();
  tester.pump();
  EXPECT_TRUE(tester.any(find::byText("a:1")));

  // Same type, same place and no key, so the element is updated rather than replaced. The state
  // keeps its 1 and takes the label b.
  tester.pumpWidget(tk::Column({Probe("b", log)}));
  EXPECT_TRUE(tester.any(find::byText("b:1")));  // same state, new widget

  tester.pumpWidget(tk::Column({}));
  tester.pump();
  // The bump left no line, because setState rebuilds without a new widget. The dispose names b,
  // the last widget the state had.
  EXPECT_THAT(log.lines, ElementsAre("init a", "update a->b", "dispose b"));
}

TEST(ElementTree, KeyedChildMovedInAListKeepsItsState) {
  Log log;
  Log unkeyedLog;
  WidgetTester tester;
  auto list = [&](std::vector<std::string> labels) {
    tk::WidgetList children;
    // Keyed by label, so a probe's identity goes with its label and not with its index.
    for (const auto& l : labels) children.push_back(tk::keyed(tk::ValueKey(l), Probe(l, log)));
    return tk::Column(std::move(children));
  };
  tester.pumpWidget(list({"a", "b", "c"}));
  tester.state<ProbeState>(find::byKey(tk::ValueKey("c"))).bump();
  // Two bumps before a single pump must both count; one frame then shows "c:2".
  tester.state<ProbeState>(find::byKey(tk::ValueKey("c"))).bump();
  tester.pump();

  tester.pumpWidget(list({"c", "a", "b"}));
  // The probe went from index 2 to 0 and brought its count along; a new state would start at 0.
  EXPECT_EQ(tester.state<ProbeState>(find::byKey(tk::ValueKey("c"))).counter, 2);
  EXPECT_TRUE(tester.any(find::byText("c:2")));
  // Moving disposed nobody and created nobody.
  std::erase_if(log.lines, [](const std::string& l) { return l.starts_with("update"); });
  EXPECT_THAT(log.lines, ElementsAre("init a", "init b", "init c"));

  // Without keys, states stay with positions.
  tester.pumpWidget(tk::Column({Probe("x", unkeyedLog), Probe("y", unkeyedLog)}));
  // Bumps the state in the first position, then labelled x. After the swap that position holds y,
  // so the count appears as "y:1".
  tester.state<ProbeState>(find::byType<Probe>().first()).bump();
  tester.pumpWidget(tk::Column({Probe("y", unkeyedLog), Probe("x", unkeyedLog)}));
  EXPECT_TRUE(tester.any(find::byText("y:1")));
}

TEST(ElementTree, GlobalKeyMovesStateToAnotherParent) {
  Log log;
  WidgetTester tester;
  tk::GlobalKey<ProbeState> key;
  tester.pumpWidget(tk::Row({tk::Column({tk::keyed(key, Probe("g", log))}), tk::Column({})}));
  key.currentState()->bump();
  tester.pump();
  // The probe changes both its parent and its index, now second behind a text, so only the global
  // key can link it to its old state.
  tester.pumpWidget(tk::Row({tk::Column({}), tk::Column({tk::Text("x"), tk::keyed(key, Probe("g", log))})}));
  ASSERT_NE(key.currentState(), nullptr);
  EXPECT_EQ(key.currentState()->counter, 1);
  // An update instead of a dispose and a second init shows that the move within one pump reused
  // the state.
  EXPECT_THAT(log.lines, ElementsAre("init g", "update g->g"));
}

// Counts its post-frame callbacks against the frames around them.
class FrameProbe final : public tk::StatefulWidget {
 public:
  explicit FrameProbe(std::vector<std::string>& events) : _events(&events) {}
  std::vector<std::string>& events() const { return *_events; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  std::vector<std::string>* _events;
};

class FrameProbeState final : public tk::State<FrameProbe> {
 protected:
  void initState() override {
    // Registered before the first build but run after the frame, so _builds is 1 by then. The
    // callback captures this, so the state must still exist when the frame ends.
    context().binding().addPostFrameCallback([this](tk::Duration) {
      widget().events().push_back("post-frame, built " + std::to_string(_builds));
    });
  }
  tk::WidgetPtr build(tk::BuildContext&) override {
    ++_builds;
    widget().events().push_back("build");
    return tk::SizedBox({});
  }

 private:
  int _builds = 0;
};

std::shared_ptr<tk::StateBase> FrameProbe::createState() const { return std::make_shared<FrameProbeState>(); }

TEST(Frames, PostFrameCallbacksRunAfterTheFrame) {
  std::vector<std::string> events;
  WidgetTester tester;
  tester.pumpWidget(FrameProbe(events));
  EXPECT_THAT(events, ElementsAre("build", "post-frame, built 1"));

  auto& scheduler = tester.binding().scheduler();
  const auto before = scheduler.frameCount();
  // Counts frames from now on: still pending after two pumps, done after the third.
  auto third = scheduler.afterFrames(3);
  tester.pump();
  tester.pump();
  EXPECT_FALSE(third.isDone());
  tester.pump();
  EXPECT_TRUE(third.isDone());
  EXPECT_EQ(scheduler.frameCount(), before + 3);
}

TEST(Frames, FramesFollowTheFakeClockAtVsync) {
  Log log;
  WidgetTester tester;
  tester.pumpWidget(Probe("a", log));
  auto& scheduler = tester.binding().scheduler();
  EXPECT_FALSE(scheduler.hasScheduledFrame());
  // setState only schedules a frame. Nothing is drawn until the clock moves.
  tester.state<ProbeState>(find::byType<Probe>()).bump();
  EXPECT_TRUE(scheduler.hasScheduledFrame());
  const auto frames = scheduler.frameCount();
  // Moves time without a pump, so the frame has to come from the scheduler itself. Exactly one is
  // expected, with none left scheduled afterwards.
  tester.clock().advance(std::chrono::milliseconds(17));  // the vsync timer draws it
  EXPECT_EQ(scheduler.frameCount(), frames + 1);
  EXPECT_TRUE(tester.any(find::byText("a:1")));
  EXPECT_FALSE(scheduler.hasScheduledFrame());
}

// Loads something, then touches its state only if still mounted.
class Loader final : public tk::StatefulWidget {
 public:
  explicit Loader(tk::Completer<std::string>& source) : _source(&source) {}
  tk::Completer<std::string>& source() const { return *_source; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  tk::Completer<std::string>* _source;
};

class LoaderState final : public tk::State<Loader> {
 public:
  std::string loaded = "…";
  int afterWait = 0;
  tk::Future<void> load() {
    // The coroutine may resume after the tree has let go of the state. This reference keeps the
    // object alive across the wait, so the members used below still exist.
    auto self = retain(this);
    auto value = co_await widget().source().future();
    // Counted before the mounted check, so a test can tell a coroutine that resumed and left from
    // one that never resumed.
    ++afterWait;
    // setState throws once the state is disposed, so the coroutine has to leave before reaching
    // it.
    if (!self->mounted()) co_return;
    setState([&] { loaded = value; });
  }

 protected:
  // initState is not a coroutine and cannot wait, so the load is started here and runs on by
  // itself.
  void initState() override { tk::spawn(load()); }
  tk::WidgetPtr build(tk::BuildContext&) override { return tk::Text(loaded); }
};

std::shared_ptr<tk::StateBase> Loader::createState() const { return std::make_shared<LoaderState>(); }

TEST(StateLifetime, MountedIsFalseAfterDisposeAndAnAwaitedCoroutineDoesNothing) {
  WidgetTester tester;
  tk::Completer<std::string> source;
  tester.pumpWidget(Loader(source));
  // Takes shared ownership, so the state can still be examined after the tree has dropped it.
  auto state = std::static_pointer_cast<LoaderState>(
      tester.state<LoaderState>(find::byType<Loader>()).shared_from_this());
  EXPECT_TRUE(state->mounted());

  tester.pumpWidget(tk::SizedBox({}));
  EXPECT_FALSE(state->mounted());
  // The object still exists but has no place in the tree any more, so asking for its context
  // throws.
  EXPECT_THROW(state->context(), std::logic_error);

  source.complete("late");
  tester.pump();
  // Shows that the coroutine did resume; without this, the unchanged text would prove nothing.
  EXPECT_EQ(state->afterWait, 1);
  EXPECT_EQ(state->loaded, "…");  // nothing touched after the wait
  EXPECT_EQ(tester.takeException(), nullptr);
}

TEST(StateLifetime, ACoroutineCompletingWhileMountedRebuilds) {
  WidgetTester tester;
  tk::Completer<std::string> source;
  tester.pumpWidget(Loader(source));
  source.complete("ready");
  // This one pump covers both the resumed coroutine and the rebuild it asks for.
  tester.pump();
  EXPECT_TRUE(tester.any(find::byText("ready")));
}

TEST(StateLifetime, SetStateAfterDisposeIsAnError) {
  Log log;
  WidgetTester tester;
  tester.pumpWidget(Probe("a", log));
  auto state = std::static_pointer_cast<ProbeState>(
      tester.state<ProbeState>(find::byType<Probe>()).shared_from_this());
  tester.pumpWidget(tk::SizedBox({}));
  EXPECT_THROW(state->bump(), std::logic_error);
}

// Throws from initState, after reading an inherited value and registering a tap.
class Faulty final : public tk::StatefulWidget {
 public:
  std::shared_ptr<tk::StateBase> createState() const override;
};
class FaultyState final : public tk::State<Faulty> {
 protected:
  void initState() override {
    // Leaves a dependency on the media data behind before the throw, which the failed start has to
    // undo. The resize in the test below checks that.
    tk::MediaQuery::of(context());
    throw std::runtime_error("cannot start");
  }
  void dispose() override { ADD_FAILURE() << "a state that never started is not disposed"; }
  tk::WidgetPtr build(tk::BuildContext&) override { return tk::Text("never"); }
};
std::shared_ptr<tk::StateBase> Faulty::createState() const { return std::make_shared<FaultyState>(); }

TEST(ElementTree, AWidgetThatFailsToStartShowsAnErrorAndLeavesTheRestStanding) {
  int taps = 0;
  WidgetTester tester;
  tester.pumpWidget(tk::Column({
      tk::GestureDetector({.onTap = [&] { ++taps; }}, tk::Text("ok")),
      tk::Row({Faulty(), tk::Text("sibling")}),
  }));
  // Takes the error out of the tester, so the check at the end sees only later ones.
  auto error = tester.takeException();
  ASSERT_NE(error, nullptr);
  // Only the faulty widget is replaced. Its sibling in the same row and the detector above it go
  // on working.
  EXPECT_EQ(tester.count(find::byType<tk::ErrorWidget>()), 1u);
  EXPECT_TRUE(tester.any(find::byText("sibling")));
  tester.tap(find::byText("ok"));
  EXPECT_EQ(taps, 1);
  // The media data changing must not reach the failed element.
  tester.setSurfaceSize({500, 500});
  tester.pump();
  tester.pumpWidget(tk::SizedBox({}));
  EXPECT_EQ(tester.takeException(), nullptr);
}

TEST(Gestures, TappingAWidgetUnderAnIgnorePointerDoesNothing) {
  WidgetTester tester;
  int taps = 0;
  auto button = [&](bool ignoring) {
    return tk::IgnorePointer(ignoring, tk::GestureDetector({.onTap = [&] { ++taps; }}, tk::Text("Go")));
  };
  tester.pumpWidget(button(true));
  // Both the result of tap() and the count are checked: false and 0 here, true and 1 once the flag
  // is off.
  EXPECT_FALSE(tester.tap(find::byText("Go")));
  EXPECT_EQ(taps, 0);

  tester.pumpWidget(button(false));
  EXPECT_TRUE(tester.tap(find::byText("Go")));
  EXPECT_EQ(taps, 1);
}

}  // namespace

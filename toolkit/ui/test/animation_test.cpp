/*
 * Checks animation controllers, curves, tweens and the widgets that animate by themselves. Time
 * moves by the durations the tests pump, so the expected values are exact fractions of a run. Each
 * tester is declared before the controllers it drives and is therefore destroyed after them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/animation/animation_controller.hpp"
#include "toolkit/ui/widgets/animated_switcher.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/implicit_animations.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets/transitions.hpp"

using ::testing::ElementsAre;
using tk::testing::WidgetTester;
using namespace std::chrono_literals;
namespace find = tk::find;

namespace {

// Gives a status as text, so a mismatch in a recorded list prints words. The switch has no
// default, which lets a compiler warn about an enumerator added later; the empty string is only
// for values outside the enum.
std::string name(tk::AnimationStatus s) {
  switch (s) {
    case tk::AnimationStatus::dismissed: return "dismissed";
    case tk::AnimationStatus::forward: return "forward";
    case tk::AnimationStatus::reverse: return "reverse";
    case tk::AnimationStatus::completed: return "completed";
  }
  return "";
}

TEST(AnimationController, ReachesItsEndAfterExactlyItsDuration) {
  WidgetTester tester;
  tk::AnimationController controller({.duration = 300ms});
  std::vector<std::string> statuses;
  controller.addStatusListener([&](tk::AnimationStatus s) { statuses.push_back(name(s)); });
  tester.pumpWidget(tk::SizedBox({}));

  // 150 of 300 ms gives 0.5. At 299 ms the run must still be short of 1.0, and the last
  // millisecond reaches it exactly, so neither an early nor a late finish passes.
  auto done = controller.forward();
  tester.pump(150ms);
  EXPECT_DOUBLE_EQ(controller.value(), 0.5);
  tester.pump(149ms);
  EXPECT_LT(controller.value(), 1.0);
  EXPECT_FALSE(done.isDone());
  tester.pump(1ms);
  EXPECT_EQ(controller.value(), 1.0);
  EXPECT_EQ(controller.status(), tk::AnimationStatus::completed);
  EXPECT_TRUE(done.isDone());
  // A finished controller must leave no frame scheduled, or an app at rest would go on drawing.
  EXPECT_FALSE(tester.binding().scheduler().hasScheduledFrame());

  controller.reverse();
  EXPECT_EQ(tester.pumpAndSettle(100ms), 3);  // 300 ms back, then nothing more to draw
  EXPECT_EQ(controller.value(), 0.0);
  // Four entries over two runs: the listener hears changes of status, not ticks.
  EXPECT_THAT(statuses, ElementsAre("forward", "completed", "reverse", "dismissed"));
}

TEST(AnimationController, AnInterruptedRunNeverCompletesAndAPartRunTakesItsShare) {
  WidgetTester tester;
  tk::AnimationController controller({.duration = 400ms});
  tester.pumpWidget(tk::SizedBox({}));
  auto first = controller.forward();
  tester.pump(100ms);
  auto back = controller.reverse();  // from 0.25: a quarter of the duration
  // The value was 100 / 400 = 0.25 when it turned, so this 100 ms is exactly enough to reach 0
  // again.
  tester.pump(100ms);
  EXPECT_EQ(controller.value(), 0.0);
  EXPECT_TRUE(back.isDone());
  // Reversing abandons the forward run, and its future stays pending even though the controller
  // has come to rest.
  EXPECT_FALSE(first.isDone());
}

TEST(AnimationController, RepeatKeepsRequestingFramesSoSettlingHasABound) {
  WidgetTester tester;
  tk::AnimationController controller({.duration = 200ms});
  tester.pumpWidget(tk::SizedBox({}));
  controller.repeat({.reverse = true});
  // One full leg of 200 ms up and 100 ms of the leg down: 1 - 100 / 200 = 0.5.
  tester.pump(300ms);
  EXPECT_DOUBLE_EQ(controller.value(), 0.5);  // on the way back
  EXPECT_EQ(controller.status(), tk::AnimationStatus::reverse);
  // A repeating controller never settles, so the call gives up at its 1 s limit with a TestFailure
  // instead of looping forever.
  EXPECT_THROW(tester.pumpAndSettle(100ms, 1s), tk::testing::TestFailure);
  controller.stop();
  tester.pumpAndSettle();
}

TEST(Curves, StandardCurvesHaveTheirShape) {
  EXPECT_EQ(tk::Curves::linear.transform(0.3), 0.3);
  EXPECT_NEAR(tk::Curves::easeInOut.transform(0.5), 0.5, 1e-6);
  EXPECT_LT(tk::Curves::easeInOutCubic.transform(0.2), 0.1);
  EXPECT_LT(tk::Curves::easeIn.transform(0.25), 0.25);
  EXPECT_GT(tk::Curves::easeOut.transform(0.25), 0.25);
  EXPECT_GT(tk::Curves::easeOutCubic.transform(0.5), 0.8);
  double peak = 0;
  // Samples in steps of 0.01, because the overshoot lies somewhere inside the range. The end is
  // checked apart, as the accumulated t need not land on exactly 1.
  for (double t = 0; t <= 1; t += 0.01) peak = std::max(peak, tk::Curves::easeOutBack.transform(t));
  EXPECT_GT(peak, 1.05);  // overshoots
  EXPECT_EQ(tk::Curves::easeOutBack.transform(1), 1);
  // Maps 0.5 to 1.0 onto 0 to 1: 0.4 lies before the start and gives 0, and 0.75 gives (0.75 -
  // 0.5) / 0.5 = 0.5.
  const auto interval = tk::Curve::interval(0.5, 1.0, tk::Curves::linear);
  EXPECT_EQ(interval.transform(0.4), 0.0);
  EXPECT_EQ(interval.transform(0.75), 0.5);
}

TEST(Tweens, CurvedAndTweenedAnimationsFollowTheController) {
  WidgetTester tester;
  tk::AnimationController controller({.duration = 100ms});
  tk::CurvedAnimation curved(controller, tk::Curves::easeIn);
  auto scale = tk::Tween<double>{1.0, 0.95}.animate(controller);
  // Chained on the curve, which is itself driven by the controller, while the scale reads the
  // controller directly.
  auto color = tk::Tween<tk::Color>{tk::Color(0xFF000000), tk::Color(0xFFFFFFFF)}.animate(curved);
  tester.pumpWidget(tk::SizedBox({}));
  controller.forward();
  tester.pump(50ms);
  // Half way, 1.0 + (0.95 - 1.0) * 0.5 = 0.975. Ease-in lags behind the linear 0.5, so the red
  // channel, running from 0 to 255, is still below its middle.
  EXPECT_DOUBLE_EQ(scale.value(), 0.975);
  EXPECT_LT(curved.value(), 0.5);
  EXPECT_LT(color.value().red(), 128);
  tester.pumpAndSettle();
  EXPECT_EQ(color.value(), tk::Color(0xFFFFFFFF));
}

TEST(ImplicitAnimations, OpacityAnimatesToItsNewValueAndCallsOnEnd) {
  int ends = 0;
  WidgetTester tester;
  auto build = [&](double opacity) {
    return tk::AnimatedOpacity(opacity, {.duration = 200ms, .onEnd = [&] { ++ends; }}, tk::Text("x"));
  };
  tester.pumpWidget(build(1.0));
  EXPECT_EQ(tester.renderNode(find::byType<tk::AnimatedOpacity>()).props["opacity"], 1);
  // Only a change animates: the first build showed its value at once. The count of 1 at the end
  // also shows that the first build did not call onEnd.
  tester.pumpWidget(build(0.0));
  tester.pump(100ms);
  EXPECT_EQ(tester.renderNode(find::byType<tk::AnimatedOpacity>()).props["opacity"], 0.5);
  tester.pumpAndSettle();
  EXPECT_EQ(tester.renderNode(find::byType<tk::AnimatedOpacity>()).props["opacity"], 0);
  EXPECT_EQ(ends, 1);
}

TEST(ImplicitAnimations, ContainerAnimatesSizeAndColour) {
  WidgetTester tester;
  auto build = [&](double width, tk::Color color) {
    return tk::AnimatedContainer({.width = width, .color = color}, {.duration = 100ms});
  };
  tester.pumpWidget(build(100, tk::Color(0xFF000000)));
  tester.pumpWidget(build(200, tk::Color(0xFF0000FF)));
  tester.pump(50ms);
  auto node = tester.renderNode(find::byType<tk::AnimatedContainer>());
  // The width is 100 + 100 * 0.5 = 150, and blue is 255 * 0.5 = 127.5, which rounds to 128.
  EXPECT_EQ(node.props["width"], 150);
  EXPECT_EQ(node.props["color"], tk::Color::fromARGB(255, 0, 0, 128).value);
}

TEST(ImplicitAnimations, SwitcherCrossFadesFromTheOldChildToTheNew) {
  WidgetTester tester;
  auto build = [&](const std::string& text) {
    // The key follows the text, so a new text is a different child to fade in and not an update of
    // the old one.
    return tk::AnimatedSwitcher({.duration = 200ms}, tk::keyed(tk::ValueKey(text), tk::Text(text)));
  };
  tester.pumpWidget(build("one"));
  EXPECT_EQ(tester.renderNode(find::byType<tk::AnimatedSwitcher>()).children.size(), 1u);
  tester.pumpWidget(build("two"));
  tester.pump(100ms);
  EXPECT_TRUE(tester.any(find::byText("one")));
  EXPECT_TRUE(tester.any(find::byText("two")));
  // Finds the Opacity around a given text, so each child can be read by itself while both are in
  // the tree.
  auto opacityOf = [&](const std::string& text) {
    return tester.renderNode(find::ancestor(find::byText(text), find::byType<tk::Opacity>())).props["opacity"];
  };
  EXPECT_EQ(opacityOf("one"), 0.5);
  EXPECT_EQ(opacityOf("two"), 0.5);
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::byText("one")));
  EXPECT_EQ(opacityOf("two"), 1);
}

// A state that owns a controller it never disposes: the state's going stops it.
class Spinner final : public tk::StatefulWidget {
 public:
  std::shared_ptr<tk::StateBase> createState() const override;
};
class SpinnerState final : public tk::State<Spinner> {
 protected:
  void initState() override { _controller.repeat(); }
  tk::WidgetPtr build(tk::BuildContext&) override { return tk::RotationTransition(_controller, tk::Text("⟳")); }

 private:
  // Passing *this ties the controller to the state, which is how it can stop without a dispose()
  // here.
  tk::AnimationController _controller{*this, {.duration = 1s}};
};
std::shared_ptr<tk::StateBase> Spinner::createState() const { return std::make_shared<SpinnerState>(); }

TEST(ImplicitAnimations, ARemovedStateStopsItsTickers) {
  WidgetTester tester;
  tester.pumpWidget(Spinner());
  // A quarter of the 1 s turn: 2π / 4 = π / 2.
  tester.pump(250ms);
  EXPECT_EQ(tester.renderNode(find::byType<tk::RotationTransition>()).props["rotation"].get<double>(),
            std::numbers::pi / 2);
  // Removes the spinner and its state. A ticker that survived would keep asking for frames, and
  // the tree could not settle.
  tester.pumpWidget(tk::SizedBox({}));
  tester.pumpAndSettle();  // nothing left running
}

}  // namespace

/*
 * Checks which widget receives a pointer and what it is told: nested and layered detectors, long
 * presses, drags, flings, a pointer held over time, and absorbers. Callbacks write into lists and
 * sums that live in the test, which drives a gesture through the tester and then compares them.
 * The order in the lists matters, as it shows which callback ran first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

using ::testing::ElementsAre;
using tk::testing::WidgetTester;
namespace find = tk::find;

namespace {

TEST(Gestures, TheInnermostDetectorTakesTheTap) {
  std::vector<std::string> taps;
  WidgetTester tester;
  tester.pumpWidget(tk::GestureDetector(
      {.onTap = [&] { taps.push_back("outer"); }},
      tk::Column({tk::GestureDetector({.onTap = [&] { taps.push_back("inner"); }}, tk::Text("inner")),
                  tk::Text("plain")})));
  tester.tap(find::byText("inner"));
  tester.tap(find::byText("plain"));
  // The inner text lies within both detectors, yet only the inner one reports it. The plain text
  // has only the outer one around it.
  EXPECT_THAT(taps, ElementsAre("inner", "outer"));
}

// A page with a tappable button under a full-screen layer.
struct Layered {
  // The callbacks capture this, so a Layered must stay where it is and outlive the tree built from
  // it.
  std::vector<std::string> events;
  tk::WidgetPtr build(std::optional<tk::HitTestBehavior> overlay) {
    // The Listener around the detector tells two things apart: seeing the raw pointer, and winning
    // the tap.
    tk::WidgetList layers{tk::Center(tk::Listener(
        {.onPointerDown = [this](const tk::PointerEvent&) { events.push_back("page down"); }},
        tk::GestureDetector({.onTap = [this] { events.push_back("page tap"); }}, tk::Text("Button"))))};
    if (overlay) {
      // Added last, so it lies above the button. It has no child, so its behaviour alone decides
      // whether it is hit.
      layers.push_back(tk::Positioned::fill(
          tk::GestureDetector({.onTap = [this] { events.push_back("overlay tap"); }, .behavior = *overlay}, nullptr)));
    }
    return tk::Stack(std::move(layers));
  }
};

TEST(Gestures, LayersAboveTakeTapsByTheirHitBehaviour) {
  struct Case {
    std::optional<tk::HitTestBehavior> overlay;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {std::nullopt, {"page down", "page tap"}},
      // Opaque: the layer takes it, the page hears nothing.
      {tk::HitTestBehavior::opaque, {"overlay tap"}},
      // Translucent: the layer takes the tap, the page still sees the pointer.
      {tk::HitTestBehavior::translucent, {"page down", "overlay tap"}},
      // Deferring with no child: the layer is not hit at all.
      {tk::HitTestBehavior::deferToChild, {"page down", "page tap"}},
  };
  for (const auto& c : cases) {
    // A new page and tester for each case, so no events carry over from the one before.
    Layered page;
    WidgetTester tester;
    tester.pumpWidget(page.build(c.overlay));
    // The finder only gives the position of the button; what receives the pointer there depends on
    // the layer above.
    tester.tap(find::byText("Button"));
    EXPECT_EQ(page.events, c.expected);
  }
}

TEST(Gestures, TapDownReportsItsLocalPositionAndALongPressCancelsTheTap) {
  std::vector<std::string> events;
  WidgetTester tester;
  tester.pumpWidget(tk::GestureDetector(
      {.onTapDown = [&](const tk::TapDownDetails& d) {
         // Cast to int, so that 12.0 is listed as "down 12".
         events.push_back("down " + std::to_string(static_cast<int>(d.localPosition.dx)));
       },
       .onTap = [&] { events.push_back("tap"); },
       .onTapCancel = [&] { events.push_back("cancel"); },
       .onLongPressStart = [&](const tk::LongPressStartDetails&) {
         tk::HapticFeedback::mediumImpact();
         events.push_back("long start");
       },
       .onLongPressEnd = [&](const tk::LongPressEndDetails&) {
         tk::HapticFeedback::heavyImpact();
         events.push_back("long end");
       }},
      tk::Text("Hold me")));
  // The offset is relative to the widget, so the 12 comes back as the local dx.
  tester.tap(find::byText("Hold me"), tk::Offset{12, 4});
  EXPECT_THAT(events, ElementsAre("down 12", "tap"));

  events.clear();
  tester.longPress(find::byText("Hold me"), tk::Offset{0, 0});
  // The press is reported at once, as it may still become a tap. When it turns into a long press
  // the tap is cancelled, and the release gives "long end" without a "tap".
  EXPECT_THAT(events, ElementsAre("down 0", "cancel", "long start", "long end"));
  EXPECT_THAT(tester.haptics(), ElementsAre("mediumImpact", "heavyImpact"));
}

TEST(Gestures, DragsReportDeltasAndFlingsTheirVelocity) {
  tk::Offset total;
  tk::Velocity end;
  double vertical = 0;
  WidgetTester tester;
  // The pan detector adds up deltas, so its total does not depend on how many moves a drag is
  // split into. The vertical one dereferences primaryDelta, which has to be set for a drag along
  // one axis.
  tester.pumpWidget(tk::Column({
      tk::GestureDetector({.onPanUpdate = [&](const tk::DragUpdateDetails& d) { total = total + d.delta; },
                           .onPanEnd = [&](const tk::DragEndDetails& d) { end = d.velocity; }},
                          tk::Text("pan")),
      tk::GestureDetector({.onVerticalDragUpdate = [&](const tk::DragUpdateDetails& d) { vertical += *d.primaryDelta; }},
                          tk::Text("vertical")),
  }));
  tester.drag(find::byText("pan"), {30, 40});
  // The whole distance arrives, with nothing lost while the drag is being recognised.
  EXPECT_EQ(total, (tk::Offset{30, 40}));
  tester.fling(find::byText("pan"), {0, 300}, 1000);
  // The velocity takes the direction of the move: 300 straight down at 1000 gives {0, 1000}.
  EXPECT_EQ(end.pixelsPerSecond, (tk::Offset{0, 1000}));

  // A vertical drag ignores a horizontal move.
  EXPECT_FALSE(tester.drag(find::byText("vertical"), {100, 0}));
  EXPECT_TRUE(tester.drag(find::byText("vertical"), {100, -50}));
  // Only the vertical part counts: neither the refused drag nor the 100 sideways in the second one
  // adds anything.
  EXPECT_EQ(vertical, -50);
}

TEST(Gestures, AHeldPointerSeesTimePassThroughPumps) {
  std::vector<std::string> events;
  WidgetTester tester;
  tester.pumpWidget(tk::Listener({.onPointerDown = [&](const tk::PointerEvent&) { events.push_back("down"); },
                                  .onPointerUp = [&](const tk::PointerEvent&) { events.push_back("up"); },
                                  .behavior = tk::HitTestBehavior::opaque},
                                 tk::SizedBox({.width = 100, .height = 100})));
  // Presses without releasing. The returned gesture is kept to lift the pointer later.
  auto gesture = tester.startGesture(find::byType<tk::Listener>());
  tester.pump(std::chrono::milliseconds(1100));
  // After 1100 ms the pointer is still down, and time alone has added no event.
  EXPECT_THAT(events, ElementsAre("down"));
  gesture.up();
  EXPECT_THAT(events, ElementsAre("down", "up"));
}

TEST(Gestures, AbsorbPointerStopsTapsForItsSubtreeAndWhatIsBehind) {
  int behind = 0;
  int inside = 0;
  WidgetTester tester;
  // Later children lie on top: the opaque detector is at the back and the absorber in front of it.
  tester.pumpWidget(tk::Stack({
      tk::GestureDetector({.onTap = [&] { ++behind; }, .behavior = tk::HitTestBehavior::opaque}, tk::Text("back")),
      tk::AbsorbPointer(true, tk::GestureDetector({.onTap = [&] { ++inside; }}, tk::Text("front"))),
  }));
  tester.tap(find::byText("front"));
  // Aims at the text behind, but the absorber above takes the pointer first, even though the
  // detector at the back is opaque.
  tester.tap(find::byText("back"));
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(behind, 0);  // the absorbing layer covers it
}

}  // namespace
